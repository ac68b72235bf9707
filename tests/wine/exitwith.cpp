// Ends with the exit code given as its first argument, and prints each further argument as it
// arrived: the program that the Wine wrapper's own test runs.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    for (int i = 2; i < argc; ++i)
        std::printf("argument: [%s]\n", argv[i]);
    std::fflush(stdout);
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
