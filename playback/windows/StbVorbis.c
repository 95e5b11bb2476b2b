/* The Ogg Vorbis decoder, stb_vorbis, as Debian ships it: one header with its code
   inside, compiled here once, as C and with the compiler's own warnings only, since it
   is not our code. The rest of the program includes it for its declarations alone. */
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
