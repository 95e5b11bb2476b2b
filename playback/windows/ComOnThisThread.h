#pragma once
// COM on the thread that opens or reads a song: Media Foundation's objects are COM
// objects, and songs are opened on the window's thread (to check one), the envelope's
// worker and the audio thread.

// Enters COM on this thread if it is not in it yet, and stays until the thread ends.
// The program's main thread, where its window runs, gets the single-threaded apartment
// the window needs (its file dialogs and screen-reader answers share it); any other
// thread the multithreaded one, which needs no message loop. False when COM cannot be
// used here.
bool EnterComOnThisThread();
