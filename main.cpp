// QUIB - The Quest for #419: starts the game's application description on the forms run time.
#include <app/application.h>

#include <forms/startup.h>

int main()
{
    return forms::run(quib::application());
}
