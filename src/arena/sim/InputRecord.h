#pragma once
// The input of one living fixed step, kept until a tick acknowledges it and sent as an input message.

#include <cstdint>

struct InputRecord {
    // The number of the input message that carries this step: the one sent in this step, or in a
    // step that sends nothing the one the next message will carry, so one acknowledgement clears
    // every step a message covered.
    int seq = 0;
    // Wished direction on world x and z, length at most 1.
    float mx = 0.0f;
    float mz = 0.0f;
    // Degrees: the aim yaw in a firing step, else the body yaw.
    float yaw = 0.0f;
    // Degrees, positive downward.
    float pitch = 0.0f;
    bool jump = false;
    bool fire = false;
    // There is no sprint; always false.
    bool sprint = false;
    // Seconds.
    float dt = 0.0f;
    // Milliseconds since the program started.
    int64_t ts = 0;

    friend bool operator==(const InputRecord&, const InputRecord&) = default;
};
