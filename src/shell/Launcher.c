/* The `vistrel` command. A launch while Vistrel runs only hands its URLs (or a "reopen")
 * to the running instance, and most launches are of that kind: the desktop opens every
 * vistrel:// link and every click on the menu entry this way. Loading the application's
 * few hundred shared libraries would cost most of that launch, so this program uses libc
 * only: it speaks the instance protocol itself (see platform/session/SingleInstance.h) and
 * replaces itself with the full application, `vistrel-app` beside it, whenever there is
 * no instance to talk to or the arguments need the application (options, files, modes).
 *
 * The application repeats the same hand-over under its start-up lock, so a launch that
 * finds no instance here, while one is just starting, still reaches it. */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

enum forward_result { FORWARD_DELIVERED, FORWARD_NO_INSTANCE, FORWARD_FAILED };

static const int timeout_ms = 2000;

/* An argument this program forwards as it stands: a URL with a scheme, in ASCII. Anything
 * else (options, file names that become file URLs, other encodings) is the application's. */
static int is_plain_url(const char* arg) {
    const char* p = arg;
    if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')))
        return 0;
    for (++p; *p && *p != ':'; ++p)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
              *p == '+' || *p == '.' || *p == '-'))
            return 0;
    if (*p != ':')
        return 0;
    for (p = arg; *p; ++p)
        if ((unsigned char)*p >= 0x80)
            return 0;
    return 1;
}

/* The folder the instance listens in; the same rule as AppPaths::runtimeFolder(). Returns
 * 0 when it cannot be named here (the application then decides). */
static int runtime_folder(char* out, size_t size) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    int n;
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        n = snprintf(out, size, "%s/Vistrel", runtime);
    } else {
        const char* cache = getenv("XDG_CACHE_HOME");
        const char* home = getenv("HOME");
        if (cache && cache[0] == '/')
            n = snprintf(out, size, "%s/Vistrel", cache);
        else if (home && *home)
            n = snprintf(out, size, "%s/.cache/Vistrel", home);
        else
            return 0;
    }
    return n > 0 && (size_t)n < size;
}

/* The socket is only trusted in a folder that is ours and closed to everyone else. */
static int folder_is_private(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

static int wait_for(int fd, short events) {
    struct pollfd p = {fd, events, 0};
    int r;
    do {
        r = poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

/* Appends `text` as a JSON string. Only printable ASCII reaches here (is_plain_url). */
static size_t append_json_string(char* out, size_t at, const char* text) {
    out[at++] = '"';
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\')
            out[at++] = '\\';
        if ((unsigned char)*p < 0x20) {
            at += (size_t)sprintf(out + at, "\\u%04x", (unsigned char)*p);
            continue;
        }
        out[at++] = *p;
    }
    out[at++] = '"';
    return at;
}

/* {"urls":[...]} or {"reopen":true}, a newline at the end; NULL when out of memory. */
static char* message_for(int count, char** urls, size_t* length) {
    size_t size = 32;
    for (int i = 0; i < count; ++i)
        size += 6 * strlen(urls[i]) + 4; /* every byte escaped at worst, quotes, comma */
    char* out = malloc(size);
    if (!out)
        return NULL;
    size_t at;
    if (count == 0) {
        at = (size_t)sprintf(out, "{\"reopen\":true}");
    } else {
        at = (size_t)sprintf(out, "{\"urls\":[");
        for (int i = 0; i < count; ++i) {
            if (i)
                out[at++] = ',';
            at = append_json_string(out, at, urls[i]);
        }
        out[at++] = ']';
        out[at++] = '}';
    }
    out[at++] = '\n';
    *length = at;
    return out;
}

static enum forward_result forward(int count, char** urls) {
    char folder[PATH_MAX];
    if (!runtime_folder(folder, sizeof folder) || !folder_is_private(folder))
        return FORWARD_NO_INSTANCE;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const int n = snprintf(address.sun_path, sizeof address.sun_path, "%s/instance.socket", folder);
    if (n < 0 || (size_t)n >= sizeof address.sun_path)
        return FORWARD_NO_INSTANCE; /* the application reports a path it cannot use */

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FORWARD_NO_INSTANCE;
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        const int failure = errno;
        close(fd);
        return (failure == ENOENT || failure == ECONNREFUSED) ? FORWARD_NO_INSTANCE
                                                              : FORWARD_FAILED;
    }
    /* Only an instance of this user may receive what we were opened with. */
    struct ucred cred;
    socklen_t cred_length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_length) != 0 || cred.uid != getuid()) {
        close(fd);
        return FORWARD_FAILED;
    }

    size_t length = 0;
    char* message = message_for(count, urls, &length);
    enum forward_result result = FORWARD_FAILED;
    size_t sent = 0;
    while (message && sent < length) {
        if (!wait_for(fd, POLLOUT))
            goto done;
        const ssize_t w = send(fd, message + sent, length - sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            goto done;
        sent += (size_t)w;
    }
    if (!message)
        goto done;
    char reply[3];
    size_t got = 0;
    while (got < sizeof reply) {
        if (!wait_for(fd, POLLIN))
            goto done;
        const ssize_t r = recv(fd, reply + got, sizeof reply - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            goto done;
        got += (size_t)r;
    }
    if (memcmp(reply, "ok\n", 3) == 0)
        result = FORWARD_DELIVERED;
done:
    free(message);
    close(fd);
    return result;
}

/* Replaces this process with the application beside this program, same arguments. */
static int run_application(char** argv) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        fprintf(stderr, "vistrel: cannot find its own executable: %s\n", strerror(errno));
        return 1;
    }
    self[n] = '\0';
    char* slash = strrchr(self, '/');
    char app[PATH_MAX];
    if (!slash ||
        snprintf(app, sizeof app, "%.*s/vistrel-app", (int)(slash - self), self) >= (int)sizeof app)
        return 1;
    execv(app, argv);
    fprintf(stderr, "vistrel: cannot start %s: %s\n", app, strerror(errno));
    return 1;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!is_plain_url(argv[i]))
            return run_application(argv);
    switch (forward(argc - 1, argv + 1)) {
    case FORWARD_DELIVERED:
        return 0;
    case FORWARD_FAILED:
        fputs("Vistrel is running but does not answer.\n", stderr);
        return 1;
    case FORWARD_NO_INSTANCE:
        break;
    }
    return run_application(argv);
}
