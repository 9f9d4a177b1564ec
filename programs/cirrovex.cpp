/// @file The game program.
#include "core/ClientMain.h"

int main(int argc, char** argv)
{
    return clientMain(argc, argv);
}
