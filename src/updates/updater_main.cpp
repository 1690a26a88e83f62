// voram-updater: installs a downloaded release beside the program (see platform/installer/installer_updater.h).
#include "platform/installer/installer_updater.h"

int main(int argc, char** argv) { return voram::platform::run_updater(argc, argv); }
