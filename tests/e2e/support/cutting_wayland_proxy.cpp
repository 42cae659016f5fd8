/*
 * Listens on a Unix socket beside a compositor's and relays bytes and descriptors between each
 * client and a compositor connection of its own. The constructor opens the socket and starts one
 * thread on serve(), which polls a wake-up pipe, the listener and both ends of the connections. On
 * the connection chosen for the cut, MessageCounter measures how much of the compositor's output
 * falls before the cut, and relay() drops the rest. Other threads reach serve() by single bytes in
 * the pipe: 'e' for a protocol error, 'q' from the destructor, which joins the thread before it
 * closes what the thread polls.
 */
#include "cutting_wayland_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace e2e {

namespace {

int connectTo(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Moves what one end sent to the other, at most `most` bytes, descriptors
// and all: the bytes it read, or none where that end is gone. The first
// `keep` of them are passed on.
ssize_t relay(int from, int to, std::vector<char>& bytes, std::size_t most = 4096, std::size_t keep = SIZE_MAX) {
    bytes.resize(most);
    // Room for 28 descriptors in one read; the same bound sizes outControl, so whatever was
    // received fits when it is sent on.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 28)];
    iovec part = {bytes.data(), bytes.size()};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t n = recvmsg(from, &message, MSG_CMSG_CLOEXEC);
    if (n <= 0) return n;
    std::vector<int> descriptors;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            for (std::size_t i = 0; i < (header->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
                int descriptor;
                std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                descriptors.push_back(descriptor);
            }
    part.iov_len = std::min(std::size_t(n), keep);
    msghdr out = {};
    out.msg_iov = &part;
    out.msg_iovlen = 1;
    alignas(cmsghdr) char outControl[CMSG_SPACE(sizeof(int) * 28)];
    if (!descriptors.empty()) {
        out.msg_control = outControl;
        out.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* header = CMSG_FIRSTHDR(&out);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(header), descriptors.data(), sizeof(int) * descriptors.size());
    }
    if (part.iov_len > 0) sendmsg(to, &out, MSG_NOSIGNAL);
    // The kernel holds its own references to descriptors in flight, so these copies can go; kept
    // open, they would pile up in this process.
    for (int descriptor : descriptors) close(descriptor);
    return n;
}

// Counts the compositor's whole messages in its byte stream: a message is
// an 8-byte header, whose second word's upper half is the message's size.
struct MessageCounter {
    std::size_t whole = 0;
    std::size_t leftInMessage = 0;  // of the message under way, its header read
    unsigned char header[8] = {};
    std::size_t headerRead = 0;
    // How many of `n` bytes end before the `limit`th message is whole.
    std::size_t bytesWithin(const char* bytes, std::size_t n, std::size_t limit) {
        std::size_t at = 0;
        // The fields carry over between calls, as a read can end inside a header or a body. Say
        // `limit` is 1 and 20 bytes come, a 12-byte message and 8 bytes of the next: eight bytes
        // fill the header, 4 are left and taken, `whole` becomes 1 and 12 is returned.
        while (at < n && whole < limit) {
            if (leftInMessage == 0) {
                header[headerRead++] = static_cast<unsigned char>(bytes[at++]);
                if (headerRead < 8) continue;
                std::uint32_t word;
                std::memcpy(&word, header + 4, 4);
                // The size counts the header itself: a message of 8 bytes leaves 0 here and is
                // counted whole below without a body.
                leftInMessage = (word >> 16) - 8;
                headerRead = 0;
            } else {
                const std::size_t taken = std::min(leftInMessage, n - at);
                at += taken;
                leftInMessage -= taken;
            }
            if (leftInMessage == 0 && headerRead == 0) ++whole;
        }
        return at;
    }
};

struct Relayed {
    int client, compositor;
    bool toCut;
    MessageCounter counted;
    bool held = false;  // open, and nothing passed on any more
};

// An event of wl_display@1 that it has none of: the header alone.
constexpr std::uint32_t unreadable[] = {1, 8u << 16 | 0xFF};

}  // namespace

CuttingWaylandProxy::CuttingWaylandProxy(const std::string& runtimeDirectory, const std::string& socket,
                                         int connection, int messages, Cut how)
    : m_compositorPath(runtimeDirectory + "/" + socket), m_socket("wayland-cutting-proxy"),
      m_path(runtimeDirectory + "/" + m_socket), m_connectionToCut(connection), m_messagesBeforeCut(messages),
      m_how(how) {
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    m_path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    unlink(m_path.c_str());
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 8) != 0 || pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_listening = true;
    // Started last, as serve() reads the members set above; where setup fails there is no thread,
    // and listening() stays false.
    m_thread = std::thread([this] { serve(); });
}

CuttingWaylandProxy::~CuttingWaylandProxy() {
    if (m_wake[1] >= 0) (void)!write(m_wake[1], "q", 1);
    if (m_thread.joinable()) m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0) close(fd);
    unlink(m_path.c_str());
}

// Returns before the error is sent: the serving thread sends it, sets m_cut and closes both ends
// once it has taken the byte from the pipe.
void CuttingWaylandProxy::endWithProtocolError(const std::string& words) {
    m_errorWords = words;
    (void)!write(m_wake[1], "e", 1);
}

namespace {

// wl_display.error(object wl_display@1, code 1 (invalid method), words), as
// the wire carries it: the header, two words, and the string with its length
// and its terminating zero, padded to a word.
std::vector<char> protocolError(const std::string& words) {
    std::vector<char> message;
    const auto word = [&](std::uint32_t value) {
        const auto* bytes = reinterpret_cast<const char*>(&value);
        message.insert(message.end(), bytes, bytes + 4);
    };
    // Rounds up to a multiple of 4 with the terminating zero counted in: "no" takes 3 bytes,
    // padded to 4, for a message of 24; "word" takes 5, padded to 8, for a message of 28.
    const std::size_t padded = (words.size() + 1 + 3) / 4 * 4;
    word(1);                                            // wl_display@1
    word(std::uint32_t(4 * 5 + padded) << 16 | 0);      // the size, and opcode 0: error
    word(1);                                            // the object at fault: wl_display@1
    word(1);                                            // its code: invalid method
    word(std::uint32_t(words.size() + 1));
    message.insert(message.end(), words.begin(), words.end());
    message.resize(4 * 5 + padded, '\0');
    return message;
}

}  // namespace

void CuttingWaylandProxy::serve() {
    std::vector<Relayed> connections;
    std::vector<char> bytes;
    int made = 0;
    const auto closeBoth = [](Relayed& relayed) {
        close(relayed.client);
        close(relayed.compositor);
        relayed.client = relayed.compositor = -1;
    };
    const auto cut = [&](Relayed& relayed) {
        m_cut = true;
        if (m_how == Cut::Closed) return closeBoth(relayed);
        (void)!send(relayed.client, unreadable, sizeof(unreadable), MSG_NOSIGNAL);
        relayed.held = true;
    };
    for (;;) {
        std::vector<pollfd> waits = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Relayed& relayed : connections) {
            // poll() skips a negative descriptor and leaves its revents 0. A held connection keeps
            // its two slots, so that connection i stays at waits[2 + 2 * i] and the slot after it.
            waits.push_back({relayed.held ? -1 : relayed.client, POLLIN, 0});
            waits.push_back({relayed.held ? -1 : relayed.compositor, POLLIN, 0});
        }
        if (poll(waits.data(), waits.size(), -1) < 0) continue;
        if (waits[0].revents) {
            char command = 'q';
            (void)!read(m_wake[0], &command, 1);
            if (command != 'e') break;
            const std::vector<char> error = protocolError(m_errorWords);
            for (Relayed& relayed : connections)
                if (relayed.toCut && relayed.client >= 0) {
                    (void)!send(relayed.client, error.data(), error.size(), MSG_NOSIGNAL);
                    m_cut = true;
                    closeBoth(relayed);
                }
            // Skipping the rest loses nothing: poll() reports waiting input again on the next
            // round, and the closed entries, now -1, are passed over there and then erased.
            continue;
        }
        const std::size_t polled = connections.size();  // a connection taken below waits for the next poll
        if (waits[1].revents & POLLIN) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int compositor = client >= 0 ? connectTo(m_compositorPath) : -1;
            if (compositor >= 0) {
                // `made` counts only clients the compositor was reached for. With
                // m_connectionToCut 1 the first compares 0 == 1, false, and the second 1 == 1,
                // true.
                connections.push_back({client, compositor, made++ == m_connectionToCut, {}});
                if (connections.back().toCut && m_messagesBeforeCut == 0)
                    cut(connections.back());  // before the client can hear it
            } else if (client >= 0) {
                close(client);
            }
        }
        for (std::size_t i = 0; i < polled; ++i) {
            Relayed& relayed = connections[i];
            if (relayed.client < 0 || relayed.held) continue;
            const short fromClient = waits[2 + 2 * i].revents, fromCompositor = waits[3 + 2 * i].revents;
            // Any event leads to a read, a hang-up too: what the client sent before it left is
            // passed on first, and the read that then gives 0 closes both ends.
            if (fromClient && relay(relayed.client, relayed.compositor, bytes) <= 0) {
                closeBoth(relayed);
                continue;
            }
            if (!fromCompositor) continue;
            if (!relayed.toCut) {
                if (relay(relayed.compositor, relayed.client, bytes) <= 0) closeBoth(relayed);
                continue;
            }
            // Only the bytes of the messages before the cut are passed on.
            char peek[4096];
            // Only looks, so the bytes stay queued: how many to keep must be known before relay()
            // takes them, since it reads and sends in one call.
            const ssize_t n = recv(relayed.compositor, peek, sizeof(peek), MSG_PEEK);
            if (n <= 0) {
                closeBoth(relayed);
                continue;
            }
            const std::size_t keep = relayed.counted.bytesWithin(peek, std::size_t(n), std::size_t(m_messagesBeforeCut));
            relay(relayed.compositor, relayed.client, bytes, std::size_t(n), keep);
            // After the relay, so that the last message allowed has gone to the client before the
            // connection is cut.
            if (relayed.counted.whole >= std::size_t(m_messagesBeforeCut)) cut(relayed);
        }
        // Only after the loop, as erasing sooner would shift the entries away from their slots in
        // `waits`.
        std::erase_if(connections, [](const Relayed& relayed) { return relayed.client < 0; });
    }
    for (Relayed& relayed : connections)
        if (relayed.client >= 0) closeBoth(relayed);
}

}  // namespace e2e
