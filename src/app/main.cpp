/*
 * The entry point hands argc and argv to RunProgram and returns its status.
 */
#include "app/Startup.h"

int main(int argc, char** argv) {
    return vorlan::app::RunProgram(argc, argv);
}
