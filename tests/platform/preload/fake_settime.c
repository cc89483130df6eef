// Preloadable stand-in for clock_settime: records the request and never sets the clock.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

// The probe looks this up to be sure it runs with this library in front of
// the C library before it asks for a setting.
int tempix_fake_settime_loaded = 1;

// Appends "<clock id> <seconds> <nanoseconds>" to $TEMPIX_FAKE_SETTIME_LOG.
// Succeeds, or fails with $TEMPIX_FAKE_SETTIME_ERRNO when that is set. It
// never calls the real clock_settime: the tests run as root.
int clock_settime(clockid_t clockId, const struct timespec* ts)
{
    const int savedErrno = errno;
    const char* log = getenv("TEMPIX_FAKE_SETTIME_LOG");
    const char* fail = getenv("TEMPIX_FAKE_SETTIME_ERRNO");
    if (log != NULL && *log != '\0') {
        FILE* f = fopen(log, "a");
        if (f != NULL) {
            fprintf(f, "%d %lld %ld\n", (int)clockId, (long long)ts->tv_sec, (long)ts->tv_nsec);
            fclose(f);
        }
    }
    if (fail != NULL && *fail != '\0') {
        errno = atoi(fail);
        return -1;
    }
    // Like the real call, success leaves errno as it was.
    errno = savedErrno;
    return 0;
}
