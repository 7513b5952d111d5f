// The program's entry: the class library's start-up runs the static application object.
#include "platform/user/application/WinApp.h"

int main(int argc, char** argv)
{
    return platform::RunApplication(argc, argv);
}
