/*
 * Hands the process arguments to program_entry and returns its exit code.
 */
#include "lib/program_entry.h"

int main(int argc, char** argv) { return voram::program_entry(argc, argv); }
