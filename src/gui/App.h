// The tempix program: command line, single instance, the windows and the message loop.
#pragma once

namespace tempix {

class InstanceLock;
class UserMessageBox;

// One driver of a user at a time, tempix or tempixd. 0 when this one may
// run; 255 after the message box when another one holds the lock; 1 when
// the lock cannot be taken at all (the message names the file and why).
int TakeInstance(InstanceLock& lock, UserMessageBox& messages);

// The program; returns its exit code.
int RunTempix(int argc, char** argv);

} // namespace tempix
