/* The least a second launch can do: connect to the running instance's socket, send a
 * reopen and read the answer. SecondLaunchBench times `vistrel` against this program.
 * Argument: the socket's path. */
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", argv[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (struct sockaddr*)&address, sizeof address) != 0)
        return 1;
    static const char message[] = "{\"reopen\":true}\n";
    if (write(fd, message, sizeof message - 1) != (ssize_t)(sizeof message - 1))
        return 1;
    char reply[3];
    size_t got = 0;
    while (got < sizeof reply) {
        const ssize_t n = read(fd, reply + got, sizeof reply - got);
        if (n <= 0)
            return 1;
        got += (size_t)n;
    }
    close(fd);
    return memcmp(reply, "ok\n", 3) == 0 ? 0 : 1;
}
