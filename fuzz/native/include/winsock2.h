// Native stand-in: the socket address types come from the system's own headers.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <windows.h>
