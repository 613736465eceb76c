#!/usr/bin/env bash
# Builds the libraries and the test programs of everything that reads outside bytes (sound,
# video, images and image sequences, brushes, .kl and .xkl projects, SVG, OpenRaster, output
# profiles and render jobs) with AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# folder of their own (build-asan, or $KELO_BUILD_DIR), and runs those tests under a virtual
# X server. KELO_JOBS caps the parallel compiles and tests (default: every core); extra
# arguments go to both ctest runs, e.g. --output-on-failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./deps.sh
BUILD_DIR="${KELO_BUILD_DIR:-build-asan}"
JOBS="${KELO_JOBS:-$(nproc)}"

# programs whose every test reads outside bytes
WHOLE=(
    kelo_test_core_FileCacheHandlers
    kelo_test_core_Ora
    kelo_test_core_Private
    kelo_test_core_ReadWrite
    kelo_test_core_Sound
    kelo_test_core_XML
)
# the suites that read them in the other programs, and the paint move at the limits of int
PARTS=(
    kelo_test_core_Boxes: AnimationBoxes FlipBookRecord MediaBoxes MediaProjects RecordsFixture
    VideoBoxes VideoProjects
    kelo_test_core_Paint: AutoTilesData BrushCost BrushReach BrushSettingRanges BrushStroke
    BrushStrokeSet BrushesContextTest DrawableAutoTiledSurface SimpleBrushWrapper
    kelo_test_core: ImportFiles ImportHandler KritaMergedImage PaintMove RegisteredImporters
    SvgImportAttributes SvgImporterTest ZipFileLoaderTest
    kelo_test_app: EncoderOutputTest Krita LayeredImporters OutputSettings OutputSettingsProfileTest
    RenderJobTest RenderQueueReadGuard RenderQueueTest RenderSoundTest SvgImporter
    kelo_test_app_GUI: BrushCollectionLoader BrushFileCheck HostileProjects ImportDialogs WindowFiles
)

programs=("${WHOLE[@]}")
suites=()
for word in "${PARTS[@]}"; do
    case "$word" in
    *:) programs+=("${word%:}") ;;
    *) suites+=("$word") ;;
    esac
done
join() {
    local IFS="|"
    echo "$*"
}

# The sanitizer option stays in the folder's cache: the folder is this build's alone.
cmake -S . -B "$BUILD_DIR" -G Ninja -DKELO_SANITIZE=ON -DKELO_BUILD_BENCH=OFF > /dev/null
cmake --build "$BUILD_DIR" --target "${programs[@]}" -- -j"$JOBS"

cd "$BUILD_DIR"
whole="^($(join "${WHOLE[@]}"))\$"
status=0
# A test's own entry names its program as its label; a suite named in two programs runs in both.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest -j"$JOBS" -L "$whole" "$@" || status=1
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest -j"$JOBS" -R "^($(join "${suites[@]}"))\\." -LE "$whole" "$@" || status=1
exit $status
