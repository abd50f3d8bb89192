/*
 * Parses the command line, then exits with the parser's code or runs the game.
 */
#include "app/boot.hpp"
#include "app/options.hpp"

int main(int argc, char** argv) {
    app::Options opts;
    if (auto rc = app::parseOptions(argc, argv, opts)) return *rc;
    return app::run(opts);
}
