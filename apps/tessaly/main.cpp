// tessaly: the game a player runs. It carries none of the developer tools: no script player or
// steps, no stand-in, no scene viewer (tessaly-dev is the same game with them).

#include "GameProgram.h"

int main(int argc, char** argv)
{
    return tessaly::runGameProgram(argc, argv, nullptr);
}
