/*
 * Hands the process arguments to App::run and exits with its result.
 */
#include "app/App.h"

int main(int argc, char** argv)
{
    return bdxcreator::App::run(argc, argv);
}
