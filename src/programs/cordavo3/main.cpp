/*
 * Hands the command line to ProgramMain with the OlderBuild profile.
 */
#include "gui/app/ProgramMain.h"

int main(int argc, char** argv) {
    return cordavo::ProgramMain(argc, argv, cordavo::BuildProfile::OlderBuild());
}
