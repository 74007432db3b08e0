# The projects of the speed yardsticks, shared by bench/export-composition.sh
# and bench/play-composition.sh. Source it; each function writes one project.

# output SECTION Z-ROTATION ZOOM TRANSPARENCY [X Y]: a standard drawing section,
# at the centre unless placed at X, Y.
output() {
  printf '[%s]\neffect.name=標準描画\nX=%s.00\nY=%s.00\nZ=0.00\n中心X=0.00\n中心Y=0.00\n中心Z=0.00\n' "$1" "${5:-0}" "${6:-0}"
  printf 'X軸回転=0.00\nY軸回転=0.00\nZ軸回転=%s.00\n拡大率=%s.000\n縦横比=0.000\n透明度=%s.00\n合成モード=通常' "$2" "$3" "$4"
}

# The head of a one-scene project: PROJECT WIDTH HEIGHT RATE.
scene_head() {
  cat <<EOT
[project]
file=$1
display.scene=0
[scene.0]
scene=0
name=Root
video.width=$2
video.height=$3
video.rate=$4
video.scale=1
audio.rate=48000
cursor.frame=0
display.frame=0
display.layer=0
display.zoom=10000
display.order=0
display.camera=
EOT
}

# A movie object on layer LAYER over the frames 0..FRAMES-1, drawn at ZOOM
# percent (default 100), at the centre unless placed at X, Y:
# LAYER FRAMES VIDEO [ZOOM [X Y]].
movie_layer() {
  cat <<EOT
[$1]
layer=$1
frame=0,$(($2 - 1))
[$1.0]
effect.name=動画ファイル
再生位置=0.000,0.000,再生範囲,0
再生速度=100.00
ファイル=$3
ループ再生=0
音声付き=0
$(output "$1.1" 0 "${4:-100}" 0 "${5:-0}" "${6:-0}")
EOT
}

# The yardstick composition at 1080p30: a video layer; a still image blurred,
# zoomed, rotated and drawn at 70 % opacity; with TEXT 1 a line of text.
# Usage: write_composition PROJECT FRAMES VIDEO IMAGE TEXT
write_composition() {
  local project=$1 frames=$2 video=$3 image=$4 text=$5
  {
    scene_head "$project" 1920 1080 30
    movie_layer 0 "$frames" "$video"
    cat <<EOT
[1]
layer=1
frame=0,$((frames - 1))
[1.0]
effect.name=画像ファイル
ファイル=$image
表示番号=0
連番ファイル=0
[1.1]
effect.name=ぼかし
範囲=5
縦横比=0.00
光の強さ=0.0
サイズ固定=0
$(output 1.2 30 150 30)
EOT
    [ "$text" = 1 ] && cat <<EOT
[2]
layer=2
frame=0,$((frames - 1))
[2.0]
effect.name=テキスト
サイズ=64.00
字間=0.00
行間=0.00
表示速度=0.00
フォント=DejaVu Sans
文字色=ffffff
影・縁色=000000
文字装飾=標準文字
文字揃え=左寄せ[上]
B=0
I=0
テキスト=velmo
文字毎に個別オブジェクト=0
移動座標上に表示=0
オブジェクトの長さを自動調節=0
$(output 2.1 0 100 0 -860 -440)
EOT
    true
  } >"$project"
}

# One clip on a scene of the given size and rate, drawn at ZOOM percent
# (default 100): PROJECT FRAMES VIDEO WIDTH HEIGHT RATE [ZOOM].
write_clip_scene() {
  { scene_head "$1" "$4" "$5" "$6"; movie_layer 0 "$2" "$3" "${7:-100}"; } >"$1"
}

# The sound of FILE on layer LAYER over the frames 0..FRAMES-1: LAYER FRAMES FILE.
sound_layer() {
  cat <<EOT
[$1]
layer=$1
frame=0,$(($2 - 1))
[$1.0]
effect.name=音声ファイル
再生位置=0.000
再生速度=100.00
ファイル=$3
ループ再生=0
[$1.1]
effect.name=音声再生
音量=100.00
左右=0.00
EOT
}

# The head of an object on layer LAYER over the frames 0..FRAMES-1 with its
# first section, of EFFECT: LAYER FRAMES EFFECT.
object_head() {
  printf '[%d]\nlayer=%d\nframe=0,%d\n[%d.0]\neffect.name=%s\n' "$1" "$1" $(($2 - 1)) "$1" "$3"
}

# A line of text on layer LAYER (its first section): LAYER FRAMES SIZE TEXT.
text_object() {
  object_head "$1" "$2" テキスト
  printf 'サイズ=%s.00\nフォント=DejaVu Sans\nテキスト=%s\n' "$3" "$4"
}

# A section of script control: SECTION SCRIPT.
script_control() {
  printf '[%s]\neffect.name=スクリプト制御\nスクリプト=%s\n' "$1" "$2"
}

# A scene of ten objects, two of them moved by scripts, at 1080p30: the video
# fitted to a quarter of the scene, the still image blurred as in the
# composition, a text, five figures in a row, a text turned by a script and a
# figure swung by one. Usage: write_busy_scene PROJECT FRAMES VIDEO IMAGE
write_busy_scene() {
  local project=$1 frames=$2 i
  {
    scene_head "$project" 1920 1080 30
    movie_layer 0 "$frames" "$3" 50 -480 -270
    object_head 1 "$frames" 画像ファイル
    printf 'ファイル=%s\n[1.1]\neffect.name=ぼかし\n範囲=5\n' "$4"
    output 1.2 30 100 30 480 -270 && echo
    text_object 2 "$frames" 64 velmo
    output 2.1 0 100 0 -860 -440 && echo
    for i in 3 4 5 6 7; do
      object_head "$i" "$frames" 図形
      printf 'サイズ=%d\n色=%02x80ff\n' $((60 + i * 20)) $((i * 40))
      output "$i.1" $((i * 15)) 100 0 $(((i - 5) * 300)) 200 && echo
    done
    text_object 8 "$frames" 48 "turned by a script"
    script_control 8.1 "obj.rz = obj.time * 90"
    output 8.2 0 100 0 0 420 && echo
    object_head 9 "$frames" 図形
    echo "サイズ=120"
    script_control 9.1 "obj.ox = math.sin(obj.time * 3) * 600"
    output 9.2 0 100 0 0 -60 && echo
  } >"$project"
}

# A phone's upright video fitted to a 1080p30 scene (zoom 56 %), with its
# sound on a layer below when SOUND is 1: PROJECT FRAMES VIDEO SOUND.
write_phone_scene() {
  {
    scene_head "$1" 1920 1080 30
    movie_layer 0 "$2" "$3" 56
    [ "$4" = 1 ] && sound_layer 1 "$2" "$3"
    true
  } >"$1"
}
