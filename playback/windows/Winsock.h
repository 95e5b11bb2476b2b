#pragma once
// Winsock serves a process only after WSAStartup: every socket call here is made
// after StartWinsock, which starts it once and leaves it running until exit.

void StartWinsock();
