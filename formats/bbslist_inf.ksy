meta:
  id: bbslist_inf
  title: BBSLIST.INF record file
  file-extension: inf
  endian: le
doc: |
  The record file that bbslist writes from a BBSLIST.DAT list: one 512-byte
  record per entry, in list order, with no header, count or trailer. Each
  text is a length byte followed by room for its characters; the bytes behind
  the text are zero in every file bbslist makes. Texts are code page 437.
seq:
  - id: records
    type: record
    size: 512
    repeat: eos
types:
  record:
    seq:
      - id: name
        type: short_text(20)
        size: 21
      - id: line2
        type: short_text(14)
        size: 15
      - id: line3
        type: short_text(20)
        size: 21
      - id: line4
        type: short_text(14)
        size: 15
      - id: line5
        type: short_text(7)
        size: 8
      - id: line6
        type: short_text(80)
        size: 81
      - id: line7
        type: short_text(80)
        size: 81
      - id: line8
        type: short_text(80)
        size: 81
      - id: value
        type: u2
        doc: Always 0 in files bbslist makes.
      - id: spare
        size: 187
        doc: Always zero in files bbslist makes.
  short_text:
    params:
      - id: capacity
        type: u1
    seq:
      - id: len
        type: u1
        valid:
          max: capacity
    instances:
      text:
        pos: 1
        size: len
        doc: The characters, as stored, in code page 437.
