#!/bin/sh
# Makes the MP3s of this folder: two seconds of a rising tone, mono, at each rate MP3 has
# (MPEG-2.5, MPEG-2 and one of MPEG-1), at 32 kbit/s. Run again only to change them: the
# tests compare kelo's reading of these bytes with the tool's own.
set -e
cd "$(dirname "$0")"
for rate in 8000 11025 16000 22050 24000 44100; do
    ffmpeg -nostdin -loglevel error -y -f lavfi \
        -i "aevalsrc=0.5*sin(2*PI*(200*t+450*t*t)):s=$rate:d=2" \
        -c:a libmp3lame -b:a 32k -map_metadata -1 -fflags +bitexact "chirp-$rate.mp3"
done
