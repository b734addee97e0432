#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

namespace sound {

// What the environment tells about the sound servers a client of this process would reach,
// read the way their own client libraries read it.

// PULSE_LATENCY_MSEC as libpulse takes it: a whole number of milliseconds above 0 that fits in
// 32 bits, written in decimal (or with a 0x or 0 in front, in hexadecimal or octal), with no sign
// and nothing before or after it, not even a blank. Anything else libpulse ignores, as if the
// variable were not set; so does this.
std::optional<std::uint32_t> pulseLatencyMs(const QByteArray& value);

// The file of a server's socket as it stood when it was looked at: a server started anew makes
// its socket anew, so the same path with another identity is another server.
struct SocketIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t changedNs = 0;
    bool operator==(const SocketIdentity&) const = default;
};
std::optional<SocketIdentity> socketIdentity(const std::string& path);

// Where a PipeWire client connects (PIPEWIRE_REMOTE, in PIPEWIRE_RUNTIME_DIR or
// XDG_RUNTIME_DIR, "pipewire-0" by default), and where a PulseAudio client does (PULSE_SERVER
// when it names a local socket, else "pulse/native" in PULSE_RUNTIME_PATH's or
// XDG_RUNTIME_DIR's folder). Empty when it cannot be told (a server on another machine).
std::string pipewireSocketPath();
std::string pulseSocketPath();

// Whether the process that serves a local socket is one of PipeWire's (its PulseAudio service,
// say). False when that cannot be told.
bool servedByPipeWire(const std::string& socketPath);

} // namespace sound
