// A Wayland socket in front of a compositor that passes everything on, both
// ways and with the descriptors messages carry, until the compositor has
// sent one connection `messages` whole messages: then it cuts that
// connection, as a compositor that crashes or drops the client does at that
// very point; or it sends a message the client cannot read there and passes
// nothing more on, the connection left open, as a compositor of a protocol
// the client's libwayland does not know would. Or, when told, it ends that
// connection with a protocol error, as a compositor does with a client
// whose request it refuses.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace e2e {

class CuttingWaylandProxy {
public:
    enum class Cut { Closed, Unreadable };
    // In front of the compositor's `socket` in `runtimeDirectory`; the
    // connection cut is the `connection`th made to the proxy (0: the first).
    CuttingWaylandProxy(const std::string& runtimeDirectory, const std::string& socket, int connection, int messages,
                        Cut how = Cut::Closed);
    ~CuttingWaylandProxy();
    CuttingWaylandProxy(const CuttingWaylandProxy&) = delete;
    CuttingWaylandProxy& operator=(const CuttingWaylandProxy&) = delete;
    bool listening() const { return m_listening; }
    // Its socket's name, in the same runtime directory.
    const std::string& socket() const { return m_socket; }
    bool cut() const { return m_cut; }
    // The connection ends now with a protocol error (wl_display.error) that
    // says `words`, as the compositor's own would; at once, where the
    // connection is not made yet, as it is.
    void endWithProtocolError(const std::string& words);

private:
    void serve();

    std::string m_compositorPath, m_socket, m_path;
    int m_listener = -1, m_wake[2] = {-1, -1};
    int m_connectionToCut, m_messagesBeforeCut;
    Cut m_how;
    bool m_listening = false;
    std::atomic<bool> m_cut{false};
    std::string m_errorWords;  // set before the serving thread is woken for it
    std::thread m_thread;
};

}  // namespace e2e
