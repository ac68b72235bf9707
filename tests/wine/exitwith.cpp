// Ends with the exit code given as its one argument: the program that the Wine wrapper's own test
// runs.
#include <cstdlib>

int main(int argc, char **argv)
{
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
