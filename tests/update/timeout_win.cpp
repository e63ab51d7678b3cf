// "timeout /t N": waits N seconds. Windows has had the command since Vista;
// Wine 8 lacks it, so the swap tests put this one on the path under Wine.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (_stricmp(argv[i], "/t") == 0)
            Sleep(1000 * DWORD(std::strtoul(argv[i + 1], nullptr, 10)));
    return 0;
}
