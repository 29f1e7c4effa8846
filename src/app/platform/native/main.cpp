// The desktop program: everything it does is the shell's (app/Shell.hpp).
#include "app/Shell.hpp"
#include "engine/core/Heap.hpp"

int main(int argc, char** argv) {
    engine::setUpHeap();
    return Shell::run(argc, argv);
}
