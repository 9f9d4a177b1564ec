/// @file Fuzz target: the crash-recovery state file, read at start-up: checked whole,
/// then its players, fort name and money applied.
#include "game_support.h"

#include "core/crashState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    fuzzgame::writeInput(stateFileName(), data, size);
    readStateFile();
    return 0;
}
