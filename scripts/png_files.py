"""8-bit PNG pictures read and written with the standard library alone, for the picture tools
and the tests that look at pictures (the machines have no imaging package).

    width, height, rows = read_png(path)              # rows of RGB bytes (channels=4: RGBA)
    write_png(path, width, rows)                      # RGB rows; channels=4 for RGBA ones
"""
import struct
import zlib


def read_png(path, channels=3):
    """(width, height, rows of bytes, `channels` per pixel) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    pos, idat, width, height, have = 8, b"", 0, 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or color not in (2, 6):
                raise ValueError(f"{path}: only 8-bit RGB or RGBA pictures")
            have = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * have
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - have] if i >= have else 0
            b = prev[i]
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                c = prev[i - have] if i >= have else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if have == channels:
            rows.append(bytes(line))
        elif channels == 3:
            rows.append(bytes(v for j, v in enumerate(line) if j % 4 != 3))
        else:
            out = bytearray()
            for i in range(0, stride, 3):
                out += line[i:i + 3] + b"\xff"
            rows.append(bytes(out))
    return width, height, rows


def write_png(path, width, rows, channels=3):
    """Writes rows of bytes (`channels` per pixel: 3 RGB, 4 RGBA) as a PNG file."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + r for r in rows)
    color = 6 if channels == 4 else 2
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, color, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
