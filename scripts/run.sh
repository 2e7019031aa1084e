#!/bin/sh
# Installs what is missing, builds and starts Tessarin. Without a display it
# runs the headless demo instead.
#   scripts/run.sh           the desktop program on the data folder beside it
#   scripts/run.sh --demo    the desktop program on a new demo data folder
set -eu
cd "$(dirname "$0")/.."
demo=""
if [ "${1:-}" = "--demo" ]; then
    demo=yes
    shift
fi
./scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "没有图形显示（DISPLAY 未设置）：改为运行无界面演示。"
    demo_dir=$(mktemp -d)
    ./build/tessarin-cli --data-dir "$demo_dir" demo "$@"
    ./build/tessarin-cli --data-dir "$demo_dir" export-all "$demo_dir/导出"
    ./build/tessarin-cli --data-dir "$demo_dir" report "$demo_dir/质量分析报告.pdf"
    echo "演示数据在 $demo_dir：导出的工作簿在 $demo_dir/导出，质量分析报告是 $demo_dir/质量分析报告.pdf；"
    echo "例如：./build/tessarin-cli --data-dir $demo_dir query school 个人总分名次 --school 全部"
    exit 0
fi
if [ -n "$demo" ]; then
    demo_dir=$(mktemp -d)
    ./build/tessarin-cli --data-dir "$demo_dir" demo
    echo "演示数据文件夹：$demo_dir"
    exec ./build/tessarin --data-dir "$demo_dir" "$@"
fi
exec ./build/tessarin "$@"
