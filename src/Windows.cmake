# The Windows programs (cross-built with cmake/mingw-w64.cmake): the core,
# the host, and the Win32 backends of the platform layer. Nothing of Qt and
# nothing Linux-only (chrony, NTP shared memory, systemd, pseudo-terminals).
