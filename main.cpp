// QUIB - The Quest for #419: starts the game's application description on the forms run time.
#include <app/application.h>

#include <forms/startup.h>

// The game takes no command line; main keeps the two parameters because the Windows entry point
// calls a main that has them.
int main(int, char *[])
{
    return forms::run(quib::application());
}
