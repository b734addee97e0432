#include "sound/ServerSockets.h"

#include <QtGlobal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace sound {
namespace {

std::string environment(const char* name)
{
    return qEnvironmentVariableIsEmpty(name) ? std::string() : qgetenv(name).toStdString();
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

} // namespace

std::optional<std::uint32_t> pulseLatencyMs(const QByteArray& value)
{
    const std::string text = value.toStdString();
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long ms = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || ms == 0 || ms > 0xffffffffULL)
        return std::nullopt;
    return static_cast<std::uint32_t>(ms);
}

std::optional<SocketIdentity> socketIdentity(const std::string& path)
{
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return std::nullopt;
    return SocketIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                          static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

std::string pipewireSocketPath()
{
    std::string remote = environment("PIPEWIRE_REMOTE");
    if (remote.empty())
        remote = "pipewire-0";
    if (remote.front() == '/')
        return remote;
    std::string folder = environment("PIPEWIRE_RUNTIME_DIR");
    if (folder.empty())
        folder = environment("XDG_RUNTIME_DIR");
    return inFolder(folder, remote);
}

std::string pulseSocketPath()
{
    const std::string server = environment("PULSE_SERVER");
    if (!server.empty()) {
        // The first of the servers listed, when it is a local socket.
        const std::string first = server.substr(0, server.find_first_of(" \t"));
        if (first.rfind("unix:", 0) == 0)
            return first.substr(5);
        return first.front() == '/' ? first : std::string();
    }
    const std::string runtime = environment("PULSE_RUNTIME_PATH");
    if (!runtime.empty())
        return inFolder(runtime, "native");
    return inFolder(inFolder(environment("XDG_RUNTIME_DIR"), "pulse"), "native");
}

} // namespace sound

namespace sound {

bool servedByPipeWire(const std::string& socketPath)
{
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    ucred peer{};
    socklen_t length = sizeof(peer);
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
        && getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    ::close(socket);
    if (!connected || peer.pid <= 0)
        return false;
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(peer.pid) + "/comm"), name);
    return name.rfind("pipewire", 0) == 0;
}

} // namespace sound
