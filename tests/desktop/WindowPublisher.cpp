// A second process for the window directory tests. It reads one command a line from standard
// input and answers each with one line, so the test knows when the command has taken effect:
//   publish TITLE          -> the token
//   update TOKEN TITLE     -> ok
//   withdraw TOKEN         -> ok
// It ends at the end of its input (or when it is killed).
#include "platform/user/desktop/WindowDirectory.h"

#include <iostream>
#include <sstream>
#include <string>

int main()
{
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream command(line);
        std::string verb;
        command >> verb;
        if (verb == "publish")
        {
            std::string title;
            std::getline(command >> std::ws, title);
            std::cout << platform::PublishWindow(title) << std::endl;
            continue;
        }
        int token = 0;
        command >> token;
        std::string title;
        std::getline(command >> std::ws, title);
        if (verb == "update")
            platform::UpdatePublishedWindow(token, title);
        else if (verb == "withdraw")
            platform::WithdrawWindow(token);
        std::cout << "ok" << std::endl;
    }
    return 0;
}
