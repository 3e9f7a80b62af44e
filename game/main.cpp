/*
 * Hands the command line to App::run, whose result becomes the exit status.
 */
#include "app/App.h"

int main(int argc, char** argv)
{
    return brindlex::App::run(argc, argv);
}
