#ifndef ENCODEREND_H
#define ENCODEREND_H

struct AVCodecContext;

// Frees an encoder the way every encoder takes it. SVT-AV1 waits for ever at its close, and
// at the end of a stream, when it never had a picture: one that was sent none first gets a
// blank frame and the end of the stream, whose packets are dropped. One that was sent frames
// is freed at once, so that a stop does not wait for what it still holds. An encoder of
// neither sound nor pictures gets nothing. Null is taken.
void gEndEncoder(AVCodecContext*& context, bool frameSent);

#endif // ENCODEREND_H
