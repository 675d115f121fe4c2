#pragma once
// rxstation: the receiver as an unattended service. It owns the port, brings the receiver
// up, runs a start command file, records (files roll over at the receiver's UTC midnight),
// publishes and serves as the console does, and shares the receiver with consoles and
// other programs that attach to its share port.
namespace rx {

// The whole program; returns the exit status.
int rxstation_main(int argc, char** argv);

}  // namespace rx
