/*
 * Runs RunProgram() with this program's parts and returns its result.
 */
#include "ProgramParts.h"

int main(int argc, char** argv)
{
    C_RJProgramParts parts;
    return RunProgram(argc, argv, parts);
}
