// Qt's raster engine hands a large fill, a converted or an enlarged picture (on a screen of 15, 16 or
// 30 bits, at a display scale, in the frames of its own widgets) to the threads of the global thread
// pool and waits for them. The pool starts a thread when it needs one and lets it go after half a
// minute idle: a paint could then wait for a thread that can never start (a memory or thread limit
// reached), and would wait forever. The program starts the pool's one thread with the toolkit and
// keeps it to the end, so that from then on no paint needs a thread to be created.
#pragma once

namespace forms {

// Starts the pool's one thread for good. Qt reports a thread it could not create with a message
// beginning "QThread::start:", and carries on as if it ran.
void startPaintWorker();

} // namespace forms
