#include "link/frame_receiver.h"

namespace rx {

ReceiveResult receive_frame(LinkState&, const MessageTable&, ReceiveIo&) { return {}; }

}  // namespace rx
