// Quillo's entry point.
#include "util/Log.h"

int main()
{
    logInfo("Quillo");
    return 0;
}
