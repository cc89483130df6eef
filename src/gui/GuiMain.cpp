// tempix: the MSF time receiver driver with its window and tray icon.
#include "gui/App.h"

int main(int argc, char** argv) {
    return tempix::RunTempix(argc, argv);
}
