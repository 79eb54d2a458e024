#!/usr/bin/env python3
"""Writes the keyboard-shortcut list (src/app/res/short_cut.xml) from the
table below: English, simplified Chinese, traditional Chinese, Japanese and
the Windows keys; the Mac keys say "Command" where Windows says "Ctrl"."""
import sys
from xml.sax.saxutils import escape

ROWS = [
    ("New project", "新建项目", "新增專案", "新規プロジェクト", "Ctrl + Shift + N"),
    ("Open project", "打开项目", "開啟專案", "プロジェクトを開く", "Ctrl + O"),
    ("Close project", "关闭项目", "關閉專案", "プロジェクトを閉じる", "Ctrl + W"),
    ("Save", "保存", "儲存", "保存", "Ctrl + S"),
    ("Save as", "另存为", "另存新檔", "名前を付けて保存", "Ctrl + Shift + S"),
    ("Export images", "导出图片", "匯出圖片", "画像をエクスポート", "Ctrl + E"),
    ("Print", "打印", "列印", "印刷", "Ctrl + P"),
    ("New folder in project", "新建文件夹", "新增資料夾", "フォルダーを新規作成", "Ctrl + Shift + Enter"),
    ("New page", "新建页面", "新增頁面", "ページを新規作成", "Ctrl + Enter"),
    ("Clone page", "克隆页面", "再製頁面", "ページを複製", "Ctrl + D"),
    ("Rename page", "重命名页面", "重新命名頁面", "ページ名を変更", "F2"),
    ("Delete page", "删除页面", "刪除頁面", "ページを削除", "Del"),
    ("Move page or folder up(or down)", "上移(或下移)页面或文件夹", "上移(或下移)頁面或資料夾", "ページまたはフォルダーを上へ(下へ)移動", "Ctrl + Up / Down"),
    ("Undo", "撤销", "復原", "元に戻す", "Ctrl + Z"),
    ("Redo", "重做", "重做", "やり直し", "Ctrl + Y"),
    ("Copy", "复制", "複製", "コピー", "Ctrl + C"),
    ("Cut", "剪切", "剪下", "切り取り", "Ctrl + X"),
    ("Paste", "粘贴", "貼上", "貼り付け", "Ctrl + V"),
    ("Clone", "克隆", "再製", "複製", "Ctrl + D / Alt + Mouse drag"),
    ("Select all", "全选", "全選", "すべて選択", "Ctrl + A"),
    ("Deselect", "取消选择", "取消選取", "選択解除", "Ctrl + Shift + A"),
    ("Edit component text", "编辑组件文本", "編輯元件文字", "コンポーネントのテキストを編集", "Enter / F2"),
    ("Nudge component", "微移组件", "微移元件", "コンポーネントを微調整", "Up / Down / Left / Right"),
    ("Nudge component by grid size", "按网格大小移动组件", "依格線大小移動元件", "グリッド単位で移動", "Shift + Up / Down / Left / Right"),
    ("Increase / Decrease height of the component", "增加 / 减少组件高度", "增加 / 減少元件高度", "コンポーネントの高さを増減", "Alt + Up / Down"),
    ("Increase / Decrease width of the component", "增加 / 减少组件宽度", "增加 / 減少元件寬度", "コンポーネントの幅を増減", "Alt + Left / Right"),
    ("Bring to front", "置于顶层", "移到最上層", "最前面へ移動", "Ctrl + Shift + Up"),
    ("Send to back", "置于底层", "移到最下層", "最背面へ移動", "Ctrl + Shift + Down"),
    ("Bring forward", "上移一层", "上移一層", "前面へ移動", "Ctrl + Up"),
    ("Send backward", "下移一层", "下移一層", "背面へ移動", "Ctrl + Down"),
    ("Delete", "删除", "刪除", "削除", "Del/Backspace"),
    ("Group / Ungroup", "组合 / 取消组合", "群組 / 取消群組", "グループ化 / グループ解除", "Ctrl + G"),
    ("Edit group", "编辑组合", "編輯群組", "グループを編集", "Ctrl + Shift + G"),
    ("End editing group", "结束编辑组合", "結束編輯群組", "グループの編集を終了", "Esc"),
    ("Align left", "左对齐", "靠左對齊", "左揃え", "Ctrl + Alt + L"),
    ("Align center", "水平居中", "水平置中", "左右中央揃え", "Ctrl + Alt + C"),
    ("Align right", "右对齐", "靠右對齊", "右揃え", "Ctrl + Alt + R"),
    ("Align top", "顶端对齐", "靠上對齊", "上揃え", "Ctrl + Alt + T"),
    ("Align middle", "垂直居中", "垂直置中", "上下中央揃え", "Ctrl + Alt + M"),
    ("Align bottom", "底端对齐", "靠下對齊", "下揃え", "Ctrl + Alt + B"),
    ("Space out Horizontally", "水平等间距", "水平等間距", "左右に等間隔配置", "Ctrl + Shift + H"),
    ("Space out Vertically", "垂直等间距", "垂直等間距", "上下に等間隔配置", "Ctrl + Shift + U"),
    ("Lock", "锁定", "鎖定", "ロック", "Ctrl + K"),
    ("Remark", "备注", "備註", "備考", "Ctrl + M"),
    ("Bold", "粗体", "粗體", "太字", "Ctrl + B"),
    ("Italic", "斜体", "斜體", "斜体", "Ctrl + I"),
    ("Underline", "下划线", "底線", "下線", "Ctrl + U"),
    ("Increase font size", "增大字号", "放大字型", "フォントサイズを大きく", "Ctrl + ]"),
    ("Decrease font size", "减小字号", "縮小字型", "フォントサイズを小さく", "Ctrl + ["),
    ("Run", "运行", "執行", "実行", "F5"),
    ("Show / Hide grid", "显示 / 隐藏网格", "顯示 / 隱藏格線", "グリッドの表示 / 非表示", "Ctrl + ,"),
    ("Snap to grid", "吸附到网格", "貼齊格線", "グリッドにスナップ", "Ctrl + Shift + ,"),
    ("Zoom In", "放大", "放大", "拡大", "Ctrl + + / Ctrl + Scroll up"),
    ("Zoom Out", "缩小", "縮小", "縮小", "Ctrl + - / Ctrl + Scroll down"),
    ("Zoom to normal size", "缩放到实际大小", "縮放到實際大小", "実際のサイズ", "Ctrl + 1"),
    ("Drag working area", "拖动工作区", "拖曳工作區", "作業エリアをドラッグ", "Space + Mouse drag"),
    ("Horizontally scroll working area", "水平滚动工作区", "水平捲動工作區", "作業エリアを横スクロール", "Shift + Scroll"),
    ("Show / Hide ruler", "显示 / 隐藏标尺", "顯示 / 隱藏尺規", "ルーラーの表示 / 非表示", "Ctrl + R"),
    ("Show / Hide guides", "显示 / 隐藏参考线", "顯示 / 隱藏參考線", "ガイドの表示 / 非表示", "Ctrl + H"),
    ("Sending focus to search box", "聚焦到搜索框", "移至搜尋方塊", "検索ボックスにフォーカス", "/"),
    ("Full screen", "全屏", "全螢幕", "全画面表示", "F11"),
    ("Switch library quickly", "快速切换组件库", "快速切換元件庫", "ライブラリを素早く切り替え", "Ctrl + Tab"),
    ("Help", "帮助", "說明", "ヘルプ", "F1"),
    ("View keyboard shortcuts", "查看快捷键", "檢視快速鍵", "キーボードショートカットを表示", "Ctrl + F1"),
]

def localise_keys(keys, lang):
    # Key names stay as they are; only the mouse and scroll words are translated.
    words = {
        "zhCN": {"Mouse drag": "鼠标拖动", "Scroll up": "向上滚动", "Scroll down": "向下滚动", "Scroll": "滚动"},
        "zhTW": {"Mouse drag": "滑鼠拖曳", "Scroll up": "向上捲動", "Scroll down": "向下捲動", "Scroll": "捲動"},
        "jaJP": {"Mouse drag": "マウスドラッグ", "Scroll up": "上スクロール", "Scroll down": "下スクロール", "Scroll": "スクロール"},
    }.get(lang, {})
    for k in ("Mouse drag", "Scroll up", "Scroll down", "Scroll"):
        if k in words:
            keys = keys.replace(k, words[k])
    return keys

def main(out):
    assert len(ROWS) == 64, len(ROWS)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<shortcut>"]
    for en, zh, tw, ja, keys in ROWS:
        lines.append("  <item>")
        for locale, k in (("win", keys), ("mac", keys.replace("Ctrl", "Command"))):
            lines.append("    <%s>" % locale)
            for lang, name in (("zhCN", zh), ("zhTW", tw), ("enUS", en), ("jaJP", ja)):
                lines.append("      <%s><name>%s</name><value>%s</value></%s>"
                             % (lang, escape(name), escape(localise_keys(k, lang)), lang))
            lines.append("    </%s>" % locale)
        lines.append("  </item>")
    lines.append("</shortcut>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/res/short_cut.xml")
