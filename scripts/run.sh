#!/bin/sh
# Installs what is missing, builds and starts Tessarin. Without a display it
# runs the headless demo instead.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "没有图形显示（DISPLAY 未设置）：改为运行无界面演示。"
    if ./build/tessarin-cli --help | grep -q "^  demo"; then
        demo_dir=$(mktemp -d)
        ./build/tessarin-cli --data-dir "$demo_dir" demo "$@"
        echo "演示数据在 $demo_dir；例如：./build/tessarin-cli --data-dir $demo_dir dump Pllyfb"
    else
        echo "演示尚未提供；运行全部测试：./scripts/test.sh"
    fi
    exit 0
fi
exec ./build/tessarin "$@"
