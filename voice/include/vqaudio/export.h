// Export macro of vqaudio.dll.
#pragma once

#ifdef VQAUDIO_BUILD
#define VQAUDIO_API __declspec(dllexport)
#else
#define VQAUDIO_API __declspec(dllimport)
#endif
