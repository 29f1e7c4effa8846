// The desktop program: everything it does is the shell's (app/Shell.hpp).
#include "app/Shell.hpp"

int main(int argc, char** argv) {
    return Shell::run(argc, argv);
}
