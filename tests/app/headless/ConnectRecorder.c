/* Preloaded into a child jawbreak run by NoRemoteConnectionTest: writes one line per connect(),
 * sendto() or sendmsg() with an internet destination to the file named by $JB_CONNECT_LOG
 * ("4 127.0.0.1 80"), then does the real call. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* Sits in front of the C library's connect, sendto and sendmsg. A wrapper looks up the next
   definition of its own name with dlsym on first use, hands the destination to one shared logging
   function, then forwards its arguments untouched and returns the real result. Logging never
   blocks a call: a missing address, another address family, an unset log path or a failed open
   just leaves no line. */
static void record(const struct sockaddr* addr) {
    if (addr == NULL) return;
    char host[INET6_ADDRSTRLEN] = "";
    unsigned port = 0;
    int family = 0;
    if (addr->sa_family == AF_INET) {
        const struct sockaddr_in* a = (const struct sockaddr_in*)addr;
        inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
        port = ntohs(a->sin_port);
        family = 4;
    } else if (addr->sa_family == AF_INET6) {
        const struct sockaddr_in6* a = (const struct sockaddr_in6*)addr;
        inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
        port = ntohs(a->sin6_port);
        family = 6;
    } else {
        return;
    }
    const char* path = getenv("JB_CONNECT_LOG");
    if (path == NULL) return;
    char line[128];
    /* The longest line is 54 characters (family digit, 45 for the address, 5 for the port, two
       spaces, newline), so 128 bytes never cut it and n is the true length. */
    const int n = snprintf(line, sizeof line, "%d %s %u\n", family, host, port);
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (n > 0) (void)!write(fd, line, (size_t)n);
    close(fd);
}

int connect(int fd, const struct sockaddr* addr, socklen_t len) {
    static int (*real)(int, const struct sockaddr*, socklen_t) = NULL;
    if (real == NULL)
        real = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    record(addr);
    return real(fd, addr, len);
}

ssize_t sendto(int fd, const void* buf, size_t n, int flags, const struct sockaddr* addr,
               socklen_t len) {
    static ssize_t (*real)(int, const void*, size_t, int, const struct sockaddr*, socklen_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, const void*, size_t, int, const struct sockaddr*, socklen_t))dlsym(
            RTLD_NEXT, "sendto");
    /* A send on a connected socket usually passes a null address and so adds no line; its
       destination was logged at connect. */
    record(addr);
    return real(fd, buf, n, flags, addr, len);
}

ssize_t sendmsg(int fd, const struct msghdr* msg, int flags) {
    static ssize_t (*real)(int, const struct msghdr*, int) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, const struct msghdr*, int))dlsym(RTLD_NEXT, "sendmsg");
    if (msg != NULL) record((const struct sockaddr*)msg->msg_name);
    return real(fd, msg, flags);
}
