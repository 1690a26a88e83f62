#pragma once
// The updater program: installs a downloaded release into the install root it runs from.
//
//   voram-updater --release <version> --wait-pid <pid> [--silent] [--restart]
//
// It waits for the process <pid> to end, takes the install lock, checks the release's signature
// and hash again, unpacks it into a new version folder, switches `current` to it and, when asked,
// starts the program again. A release that is already current is not installed twice. Unless
// --silent, a failure is also shown to the user in a dialog.
namespace voram::platform {

// The program's exit code: 0 when the release is (or already was) installed.
int run_updater(int argc, char** argv);

}  // namespace voram::platform
