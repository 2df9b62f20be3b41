"""The promotion window of the menu scene: one of the maker's other apps, with its picture, a
Play button that opens its store page and an OK button that closes the window
(SelfCrossPromotionHandler fills it and wires both).

promo_window(parent_path) returns the window's object tree, ready to be appended to the
children of the UI object at parent_path (a path from a scene root, such as "/Menu"). The
handler sits on the window's root and reaches its picture and buttons by path, so the window
works wherever it is placed as long as parent_path names its parent. Its descriptor address is
left empty: the build's setting (promo.config_url, by default the bundled catalogue).
"""

L_UI = 5
NAME = "PromoWindow"


def _rect(anchor, pos, size, stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {
            "anchorMin": [0.0, 0.0], "anchorMax": [1.0, 1.0], "sizeDelta": [0.0, 0.0]}}
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(map(float, anchor)), "anchorMax": list(map(float, anchor)),
        "anchoredPosition": list(map(float, pos)), "sizeDelta": list(map(float, size))}}


def _ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), comps=(), children=(),
        stretch=False):
    o = {"name": name, "layer": L_UI,
         "components": [_rect(anchor, pos, size, stretch)] + list(comps)}
    if children:
        o["children"] = list(children)
    return o


def _text(text, key, font, color="#ffffff"):
    return {"type": "Text", "fields": {"text": text, "fontSize": font, "color": color,
                                       "alignment": "MiddleCenter", "localizationKey": key}}


def _button(name, text, key, pos, size, color):
    # No bound calls: the handler wires both buttons.
    return _ui(name, (0.5, 0.5), pos, size,
               comps=[{"type": "Image", "fields": {"color": color}},
                      {"type": "Button", "fields": {"onClick": []}}],
               children=[_ui("Label", stretch=True, comps=[_text(text, key, 24)])])


def promo_window(parent_path, anchor=(0.5, 1.0), pos=(0, -68), log_on=False, compact=False):
    """The window, anchored in its parent at anchor and offset by pos: 620 x 120 with the
    picture, title and buttons in a row, or (compact) 380 x 190 with the title above them, for
    a page whose middle column is taken."""
    root = parent_path.rstrip("/") + "/" + NAME
    if compact:
        size, pic, title, play, ok = ((380, 190), ((-90, 12), (170, 85)), (0, -70),
                                      ((95, -10), (150, 50)), ((95, 50), (150, 50)))
    else:
        size, pic, title, play, ok = ((620, 120), ((-200, 0), (200, 100)), (104, -32),
                                      ((14, 22), (150, 56)), ((194, 22), (150, 56)))
    picture = _ui("Picture", (0.5, 0.5), pic[0], pic[1], comps=[
        # Hidden until the handler has a picture to show (a plain white box otherwise).
        {"type": "Image", "enabled": False, "fields": {"color": "#ffffff", "raycastTarget": False}}])
    return _ui(NAME, anchor, pos, size, comps=[
        {"type": "Image", "fields": {"color": "#37474f"}},
        {"type": "SelfCrossPromotionHandler", "fields": {
            "configFileUrl": "", "logOn": log_on, "PromoImage": root + "/Picture",
            "PlayBtn": root + "/PlayBtn", "OkBtn": root + "/OkBtn"}}], children=[
        picture,
        _ui("Title", (0.5, 0.5), title, (360, 36), comps=[_text("More Games", "MoreGames", 28)]),
        _button("PlayBtn", "Play", "Play", play[0], play[1], "#43a047"),
        _button("OkBtn", "OK", "OK", ok[0], ok[1], "#1e88e5"),
    ])
