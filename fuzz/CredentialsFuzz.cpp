// The sealed credentials file.
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "online/Credentials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    char user[kCredentialTextMax + 1];
    char password[kCredentialTextMax + 1];
    readCredentials(file.path(), user, password);
    // Whatever came out, both buffers hold terminated texts.
    if (!memchr(user, 0, sizeof user) || !memchr(password, 0, sizeof password)) abort();
    return 0;
}
