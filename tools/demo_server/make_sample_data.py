#!/usr/bin/env python3
"""Writes the sample hospital of assets/demo: the people, their visits, bookings, orders and
invoices. routes.json, session.json and the laboratory's work (lab_orders.json, lab_visits.json,
sample_tubes.json, analysis_lines.json), the forms (compositions.json, template_elements.json) and the
small catalogues written beside them are kept by hand. The same seed gives the same files; dates
are written relative to the day the server starts ("{{today}}", "{{today-3}}"), so the
appointments are always today's. What the server works out itself (the slots with their bookings)
is not written.

    tools/demo_server/make_sample_data.py [FOLDER]
"""
import base64
import json
import os
import random
import struct
import sys
import zlib

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "demo")
rng = random.Random(20261216)

MALE = ["Бат-Эрдэнэ", "Тэмүүлэн", "Ганбаатар", "Мөнх-Очир", "Болд", "Сүхбат", "Энхтөр", "Batbayar",
        "Тэмүүжин", "Билгүүн", "Эрдэнэбат", "Одбаяр", "Төгөлдөр", "Анар", "Хүслэн"]
FEMALE = ["Сарангэрэл", "Оюунчимэг", "Номин", "Энхжин", "Ариунаа", "Мөнхзул", "Цэцэгмаа", "Solongo",
          "Хулан", "Гэрэлмаа", "Нарантуяа", "Болормаа", "Уянга", "Сувд", "Ану"]
LAST = ["Дорж", "Бат", "Ганболд", "Пүрэв", "Цэрэн", "Нямдорж", "Батсүх", "Энхбаяр", "Мөнхбат", "Очир",
        "Жаргал", "Даваа", "Лхагва", "Баяр", "Сэржмядаг", "Tsend"]
CITIES = [("Улаанбаатар", "Сүхбаатар дүүрэг"), ("Улаанбаатар", "Баянзүрх дүүрэг"),
          ("Улаанбаатар", "Хан-Уул дүүрэг"), ("Дархан-Уул", "Дархан сум"), ("Орхон", "Баян-Өндөр сум")]
LETTERS = "АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ"
RELATIONS = ["Эхнэр", "Нөхөр", "Ээж", "Аав", "Хүү", "Охин", "Ах", "Эгч"]
BLOOD = ["O+", "A+", "B+", "AB+", "O-", "A-"]
DIAGNOSES = [("J06.9", "Амьсгалын дээд замын цочмог халдвар"), ("I10", "Анхдагч артерийн даралт ихсэлт"),
             ("E11.9", "Чихрийн шижин, 2-р хэлбэр"), ("K29.7", "Ходоодны үрэвсэл"),
             ("M54.5", "Нурууны доод хэсгийн өвдөлт"), ("J45.9", "Гуурсан хоолойн багтраа"),
             ("N39.0", "Шээсний замын халдвар"), ("R51", "Толгой өвдөх")]
LAB_TESTS = [("HGB", "Гемоглобин", "г/л", 120, 160), ("WBC", "Цагаан эс", "10^9/л", 4, 9),
             ("GLU", "Глюкоз", "ммоль/л", 3.9, 6.1), ("CHOL", "Холестерин", "ммоль/л", 3.0, 5.2),
             ("ALT", "АЛАТ", "нэгж/л", 7, 40), ("CRE", "Креатинин", "мкмоль/л", 60, 110)]
ORDER_SERVICES = [("svc-cbc", "Цусны дэлгэрэнгүй шинжилгээ", "LAB"), ("svc-bio", "Биохимийн шинжилгээ", "LAB"),
                  ("svc-xray", "Цээжний рентген", "RADIOLOGY"), ("svc-ecg", "Зүрхний цахилгаан бичлэг", "DIAGNOSTIC"),
                  ("svc-us", "Хэвлийн эхо", "RADIOLOGY")]

RADIOLOGY_SERVICES = [("Цээжний рентген", "Цээжний шууд зураг", "CR", "CR_ROOM1", "XR-1", "XR001"),
                      ("Толгойн CT", "Толгойн тархины CT", "CT", "CT_MAIN", "CT-1", "CT010"),
                      ("Хэвлийн эхо", "Хэвлийн хөндийн эхо", "US", "US_ROOM2", "US-2", "US020"),
                      ("Өвдөгний MRI", "Өвдөгний үений MRI", "MR", "MR_1_5T", "MR-1", "MR030")]

PRACTITIONERS = [
    {"id": "pr-1", "code": "DR-101", "regNo": "УБ85031412", "lastName": "Ганбат", "firstName": "Сарнай", "gender": "FEMALE",
     "speciality": "discipline-int", "location": "loc-opd-1", "role": "Эмч"},
    {"id": "pr-2", "code": "DR-102", "lastName": "Энхбаяр", "firstName": "Тэмүүжин", "gender": "MALE",
     "speciality": "discipline-ent", "location": "loc-opd-2", "role": "Эмч"},
    {"id": "pr-3", "code": "NR-201", "lastName": "Цэрэн", "firstName": "Оюун", "gender": "FEMALE",
     "speciality": "discipline-int", "location": "loc-ward-1", "role": "Сувилагч"},
    {"id": "pr-4", "code": "RC-301", "lastName": "Бат", "firstName": "Номин", "gender": "FEMALE",
     "speciality": None, "location": "loc-reception", "role": "Бүртгэл"},
    {"id": "pr-5", "code": "LB-401", "lastName": "Дорж", "firstName": "Ганзориг", "gender": "MALE",
     "speciality": None, "location": "loc-lab", "role": "Лаборант"},
]
SPECIALITIES = [{"id": "discipline-int", "name": "Дотор", "code": "INT"}, {"id": "discipline-ent", "name": "Чих хамар хоолой", "code": "ENT"},
                {"id": "discipline-ped", "name": "Хүүхэд", "code": "PED"}, {"id": "discipline-neu", "name": "Мэдрэл", "code": "NEU"}]
LOCATIONS = [
    {"id": "loc-opd-1", "name": "Дотрын кабинет 101", "type": "ROOM", "departmentId": "dep-opd"},
    {"id": "loc-opd-2", "name": "Чих хамар хоолойн кабинет 104", "type": "ROOM", "departmentId": "dep-opd"},
    {"id": "loc-ward-1", "name": "Дотрын тасаг, 3-р давхар", "type": "WARD", "baseType": "IPD", "departmentId": "dep-ipd"},
    {"id": "loc-ward-2", "name": "Мэс заслын тасаг, 4-р давхар", "type": "WARD", "baseType": "IPD", "departmentId": "dep-ipd"},
    {"id": "loc-reception", "name": "Бүртгэл", "type": "ROOM", "departmentId": "dep-opd"},
    {"id": "loc-lab", "name": "Клиникийн лаборатори", "type": "ROOM", "departmentId": "dep-lab"},
    # The warehouses a ward's drug order is taken from and goes to.
    {"id": "loc-wh-main", "name": "Эмийн төв агуулах", "type": "WAREHOUSE", "isWh": True, "departmentId": "dep-ipd"},
    {"id": "loc-wh-ward-1", "name": "Дотрын тасгийн эмийн сан", "type": "WAREHOUSE", "isWh": True,
     "parentId": "loc-ward-1", "departmentId": "dep-ipd"},
    # The intensive-care unit a new intensive-care admission request goes to first.
    {"id": "loc-icu-1", "name": "Эрчимт эмчилгээний тасаг, 2-р давхар", "type": "WARD", "baseType": "ICU",
     "departmentId": "dep-ipd"},
]
# The transfusion ward, whose beds' positions the server keeps under numeric ids; it has no type,
# so no ward or room list shows it.
TRANSFUSION_WARD = {"id": "9301", "name": "Цус сэлбэлтийн тасаг"}
DEPARTMENTS = [{"id": "dep-opd", "name": "Амбулатори", "code": "OPD"}, {"id": "dep-ipd", "name": "Хэвтэн эмчлүүлэх", "code": "IPD"},
               {"id": "dep-lab", "name": "Лаборатори", "code": "LAB"}, {"id": "dep-er", "name": "Яаралтай тусламж", "code": "ER"}]
# The consultations the doctors book, with their doctor, speciality, base type and fee.
CONSULTATIONS = [("svc-opd-int", "Дотрын эмчийн үзлэг", "pr-1", "discipline-int", "OUTPATIENT", 15000.0, True),
                 ("svc-opd-ent", "Чих хамар хоолойн эмчийн үзлэг", "pr-2", "discipline-ent", "OUTPATIENT", 18000.0, False),
                 ("svc-er-int", "Яаралтай тусламжийн үзлэг", "pr-1", "discipline-int", "EMERGENCY", 0.0, False)]
QUEUE_ROOMS = [("qr-opd-1", "Дотрын кабинетын дараалал", "loc-opd-1", "OUTPATIENT"),
               ("qr-opd-2", "Чих хамар хоолойн дараалал", "loc-opd-2", "OUTPATIENT"),
               ("qr-er", "Яаралтай тусламжийн дараалал", "loc-reception", "EMERGENCY")]
# The laboratory's services: their analysis type, sample, tube, analyser and the analyses of the
# catalogue (lab_analyzes.json) an order of the service makes its specimen's lines of.
LAB_SERVICES = [("svc-lab-bio", "Биохимийн шинжилгээ", 25000.0, "lty-1", "lsa-1", "ltu-3", "leq-1", ["ana-glu", "ana-chol", "ana-cre"]),
                ("svc-lab-cbc", "Цусны дэлгэрэнгүй шинжилгээ", 18000.0, "lty-2", "lsa-2", "ltu-1", "leq-2", ["ana-hb", "ana-wbc"])]
# The physiotherapy services (service type 11), which the physiotherapy enrolment suggests.
PHYSIO_SERVICE_TYPE = {"id": "11", "name": "Физик эмчилгээ", "voided": False}
PHYSIO_SERVICES = [("svc-physio-massage", "Эмчилгээний иллэг", 20000.0), ("svc-physio-exercise", "Эмчилгээний дасгал", 15000.0),
                   ("svc-physio-heat", "Дулаан эмчилгээ", 12000.0)]
AGENCIES = [{"id": "ins-emd", "name": "Эрүүл мэндийн даатгалын сан", "phoneNumber": "1800-1212", "voided": False},
            {"id": "ins-mandal", "name": "Мандал даатгал", "phoneNumber": "7511-8888", "voided": False},
            {"id": "ins-bodi", "name": "Бодь даатгал", "phoneNumber": "7000-5050", "voided": False}]


def register_number(birth_year, month, day, male):
    letters = rng.choice(LETTERS) + rng.choice(LETTERS)
    mm = month + 20 if birth_year >= 2000 else month
    tail = rng.randrange(0, 9)
    gender_digit = rng.choice([1, 3, 5, 7, 9]) if male else rng.choice([0, 2, 4, 6, 8])
    return f"{letters}{birth_year % 100:02d}{mm:02d}{day:02d}{tail}{gender_digit}"


def practitioner_record(p):
    name = {"lastName": p["lastName"], "firstName": p["firstName"]}
    record = {"id": p["id"], "userId": "user-" + p["code"].lower(), "code": p["code"], "name": [name], "lastName": p["lastName"], "firstName": p["firstName"],
              "fullName": p["lastName"][0] + ". " + p["firstName"], "gender": p["gender"], "role": p["role"],
              "specialityId": p["speciality"], "locationId": p["location"],
              "organizationId": next(l["departmentId"] for l in LOCATIONS if l["id"] == p["location"]), "status": "ACTIVE",
              "contact": [{"use": "mobile", "phone": f"9911{rng.randrange(1000, 9999)}"}], "voided": False}
    if "regNo" in p:  # the register number an insurance claim line names its doctor by
        record["nationalityId"] = p["regNo"]
    record["specialities"] = [s for s in SPECIALITIES if s["id"] == p["speciality"]]
    record["services"] = [{"id": c[0]} for c in CONSULTATIONS if c[2] == p["id"]]
    return record


def patient_record(n):
    male = rng.random() < 0.5
    first = rng.choice(MALE if male else FEMALE)
    last = rng.choice(LAST)
    year = rng.randrange(1950, 2020)
    month, day = rng.randrange(1, 13), rng.randrange(1, 29)
    city, district = rng.choice(CITIES)
    phone = f"{rng.choice([88, 89, 94, 95, 99])}{rng.randrange(100000, 999999)}"
    age = 2026 - year
    insured = rng.random() < 0.8
    pid = f"pat-{n:03d}"
    record = {
        "id": pid, "code": f"P-{100000 + n}", "patientId": f"HN-{5000 + n}",
        "name": [{"lastName": last, "firstName": first}], "lastName": last, "firstName": first,
        "fullName": f"{last} {first}", "gender": "MALE" if male else "FEMALE",
        "birthdate": f"{year}-{month:02d}-{day:02d}T00:00:00", "birthDate": f"{year}-{month:02d}-{day:02d}",
        "age": age, "ageDuration": {"years": age, "months": rng.randrange(0, 12), "days": rng.randrange(0, 28)},
        "nationalityId": register_number(year, month, day, male), "nationality": "Mongolia",
        "phone": phone, "contact": [{"use": "mobile", "phone": phone}],
        "email": [{"use": "home", "email": f"patient{n}@example.mn"}] if rng.random() < 0.4 else [],
        "address": [{"use": "HOME", "type": "HOME", "city": city, "district": district,
                     "khoroo": f"{rng.randrange(1, 25)}-р хороо", "text": f"{rng.randrange(1, 120)}-р байр, {rng.randrange(1, 90)} тоот"}],
        "emergencyContact": [{"fullName": f"{rng.choice(LAST)} {rng.choice(MALE + FEMALE)}", "relationship": rng.choice(RELATIONS),
                              "phone": f"99{rng.randrange(100000, 999999)}", "decisionMaker": True, "getResult": True, "commitee": False}],
        "isInsured": insured, "insuranceAgencies": [AGENCIES[0]] + ([rng.choice(AGENCIES[1:])] if rng.random() < 0.3 else []) if insured else [],
        "bloodGroup": rng.choice(BLOOD), "maritalStatus": rng.choice(["MARRIED", "SINGLE"]) if age > 20 else "SINGLE",
        "occupation": rng.choice(["Багш", "Инженер", "Жолооч", "Оюутан", "Тэтгэвэрт", "Эмч", "Худалдагч"]),
        "status": "ACTIVE" if n % 17 else "INACTIVE", "isEmergency": n % 13 == 0, "verified": n % 5 != 0,
        "isConsent": n % 3 != 0, "isForeign": False, "numberOfFamilies": rng.randrange(1, 6),
        "height": str(rng.randrange(150, 190)), "weight": str(rng.randrange(45, 105)),
        "dateCreated": f"{{{{today-{n * 7 + 3}}}}}T{rng.randrange(8, 18):02d}:{rng.randrange(0, 60):02d}:00",
        "voided": False,
    }
    return record


def brief(patient):
    return {k: patient[k] for k in ("id", "code", "name", "lastName", "firstName", "fullName", "gender", "birthdate",
                                    "age", "nationalityId", "phone")} | {"nameSm": patient["lastName"][0] + ". " + patient["firstName"]}


def png(width, height, pixel):
    """A PNG of the size whose pixel (x, y) has the colour pixel(x, y) (r, g, b), as Base64 text."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    return base64.b64encode(data).decode("ascii")


def avatar(rgb):
    """A partner's picture: a light disc of the colour on a white ground."""
    def pixel(x, y):
        inside = (x - 31.5) ** 2 + (y - 31.5) ** 2 < 30 ** 2
        head = (x - 31.5) ** 2 + (y - 24) ** 2 < 10 ** 2 or ((x - 31.5) ** 2 + (y - 58) ** 2 < 20 ** 2 and y > 40)
        if head and inside:
            return (255, 255, 255)
        return rgb if inside else (255, 255, 255)
    return png(64, 64, pixel)


def messaging(doctor_name, names):
    """The ERP's channels and direct chats of the demo doctor (ERP user 3, partner 7), their
    messages with one picture attached, and the partners with their pictures."""
    partners = [(7, doctor_name, (43, 67, 153)), (8, names[0], (40, 167, 69)), (9, names[1], (255, 172, 0)),
                (10, names[2], (160, 82, 45))]
    erp = {"res.users": [{"id": 3, "partner_id": [7, doctor_name], "name": doctor_name}],
           "res.partner": [{"id": pid, "name": name, "image_128": avatar(rgb)} for pid, name, rgb in partners]}
    def message(mid, author, body, when, kind="comment", description=None, attachments=()):
        name = next(n for pid, n, _ in partners if pid == author)
        return {"id": mid, "author_id": [author, name], "display_name": name, "body": body, "message_type": kind,
                "description": description or False, "create_date": when, "attachment_ids": list(attachments),
                "model": "mail.channel"}
    erp["mail.message"] = [
        message(101, 8, "<p>Өглөөний тойролт 09:00 цагт эхэлнэ.</p>", "{{today}} 00:30:00"),
        message(102, 9, "<p>сувагт нэгдлээ</p>", "{{today}} 00:41:00", kind="notification"),
        message(103, 9, "<p>@" + doctor_name + " 305 тасгийн өвчтөний шинжилгээний хариу гарсан.</p>",
                "{{today}} 01:05:00", description="@" + doctor_name),
        message(104, 7, "<p>Цээжний рентген зураг хавсаргав.</p>", "{{today}} 01:20:00", attachments=[201]),
        message(111, 10, "<p>Маргааш 14:00 цагт эмч нарын хурал болно.</p>", "{{today-1}} 06:10:00"),
        message(112, 7, "<p>Ойлголоо, баярлалаа.</p>", "{{today-1}} 06:25:00"),
        message(121, 9, "<p>Шинэ анализатор суурилуулж дууслаа.</p>", "{{today-1}} 09:00:00"),
        message(131, 8, "<p>Сайн байна уу, 12 тоот өрөөний өвчтөнийг шилжүүлэх үү?</p>", "{{today}} 00:10:00"),
        message(132, 7, "<p>Тийм, өнөөдөр шилжүүлье.</p>", "{{today}} 00:12:00"),
    ]
    def xray(x, y):
        glow = max(0, 200 - int(((x - 80) ** 2 / 3 + (y - 50) ** 2) ** 0.5 * 4))
        return (20 + glow // 2, 24 + glow // 2, 30 + glow // 2)
    erp["ir.attachment"] = [{"id": 201, "name": "chest-xray.png", "mimetype": "image/png", "res_model": "mail.channel",
                             "res_id": 3, "file_size": 0, "image_width": 160, "image_height": 100,
                             "datas": png(160, 100, xray)}]
    def channel(cid, name, kind, members, messages, written, description=""):
        return {"id": cid, "name": name, "channel_type": kind, "is_chat": kind == "chat", "description": description,
                "channel_partner_ids": members, "message_ids": messages, "write_date": written,
                "member_count": len(members)}
    erp["mail.channel"] = [
        channel(3, "Дотрын тасгийн сувилагчид", "channel", [7, 8, 9], [104, 103, 102, 101], "{{today}} 08:07:33",
                "3-р давхар"),
        channel(4, "Амбулаторийн эмч нар", "channel", [7, 10], [112, 111], "{{today}} 07:41:10"),
        channel(5, "Лабораторийн мэдээлэл", "channel", [7, 9], [121], "{{today-1}} 17:02:05"),
        channel(6, names[0], "chat", [7, 8], [132, 131], "{{today}} 08:12:00"),
        channel(7, names[1], "chat", [7, 9], [], "{{today-1}} 12:30:00"),
    ]
    return erp


def main():
    os.makedirs(OUT, exist_ok=True)
    practitioners = [practitioner_record(p) for p in PRACTITIONERS]
    patients = [patient_record(n) for n in range(1, 51)]
    by_id = {p["id"]: p for p in practitioners}
    speciality_by_id = {s["id"]: s for s in SPECIALITIES}

    appointments, queue, visits, episodes, diagnoses, vitals, orders, lab_results = [], [], [], [], [], [], [], []
    statuses = ["FINISHED", "FINISHED", "IN_PROGRESS", "ARRIVED", "BOOKED", "BOOKED", "BOOKED", "BOOKED", "BOOKED",
                "CANCELLED", "BOOKED", "BOOKED"]
    visit_no = 0

    def add_visit(patient, doctor, day, hour, minute, status, emr_type="OPD"):
        nonlocal visit_no
        visit_no += 1
        vid = f"vis-{visit_no:03d}"
        eid = f"epi-{visit_no:03d}"
        when = f"{{{{today{day:+d}}}}}T{hour:02d}:{minute:02d}:00" if day else f"{{{{today}}}}T{hour:02d}:{minute:02d}:00"
        speciality = speciality_by_id.get(doctor["specialityId"]) or SPECIALITIES[0]
        visits.append({"id": vid, "patientId": patient["id"], "patient": brief(patient), "practitionerId": doctor["id"],
                       "practitioner": {"id": doctor["id"], "fullName": doctor["fullName"]},
                       "specialityId": speciality["id"], "speciality": speciality, "locationId": doctor["locationId"],
                       "episodeId": eid, "status": status, "type": emr_type, "visitDate": when, "startDate": when,
                       "dateCreated": when, "emd": False, "duration": 0, "voided": False})
        if status in ("FINISHED", "IN_PROGRESS", "COMPLETE") and not day:
            # Today's seen visits have their ERP sale order (the reception list shows its amounts).
            visits[-1]["saleOrderName"] = f"S{visit_no:05d}"
            visits[-1]["saleOrderId"] = 5000 + visit_no
        planned_end = f"{{{{today{day + 30:+d}}}}}T{hour:02d}:{minute:02d}:00"
        episodes.append({"id": eid, "patientId": patient["id"], "title": "Цогцын үзлэг", "status": "ACTIVE",
                         "startDate": when, "plannedStartDate": when, "plannedEndDate": planned_end,
                         "visits": [{"id": vid, "status": status, "visitDate": when}]})
        if status in ("FINISHED", "IN_PROGRESS", "COMPLETE"):
            code, text = rng.choice(DIAGNOSES)
            diagnoses.append({"id": f"dia-{visit_no:03d}", "visitId": vid, "patientId": patient["id"], "icdCode": code,
                              "diagnosisCode": code, "diagnosisName": text, "name": text, "isPrimary": True,
                              "type": "PRIMARY", "dateCreated": when, "practitionerId": doctor["id"]})
            systolic = rng.randrange(105, 165)
            vitals.append({"id": f"vit-{visit_no:03d}", "visitId": vid, "patientId": patient["id"], "dateCreated": when,
                           "bloodPressure": f"{systolic}/{rng.randrange(65, 100)}", "pulse": rng.randrange(58, 105),
                           "temperature": round(rng.uniform(36.2, 38.4), 1), "respiratoryRate": rng.randrange(14, 22),
                           "spo2": rng.randrange(93, 100), "weight": patient["weight"], "height": patient["height"]})
            for k, (sid, sname, stype) in enumerate(rng.sample(ORDER_SERVICES, 2)):
                oid = f"ord-{visit_no:03d}-{k}"
                orders.append({"id": oid, "visitId": vid, "patientId": patient["id"], "serviceId": sid,
                               "service": {"id": sid, "name": sname, "type": stype}, "status": rng.choice(["COMPLETE", "ORDERED"]),
                               "practitionerId": doctor["id"], "quantity": 1, "dateCreated": when})
                if stype == "LAB":
                    for code, tname, unit, low, high in rng.sample(LAB_TESTS, 3):
                        value = round(rng.uniform(low * 0.8, high * 1.2), 1)
                        flag = "H" if value > high else ("L" if value < low else "")
                        lab_results.append({"id": f"lab-{oid}-{code}", "orderId": oid, "visitId": vid,
                                            "patientId": patient["id"], "code": code, "name": tname, "value": str(value),
                                            "unit": unit, "referenceRange": f"{low}-{high}", "flag": flag,
                                            "status": "CONFIRMED", "confirmedDate": when})
        return vid, when

    doctor = practitioners[0]
    for i, patient in enumerate(patients[:12]):
        hour, minute = 9 + (i * 20) // 60, (i * 20) % 60
        status = statuses[i]
        vid, when = add_visit(patient, doctor, 0, hour, minute, "COMPLETE" if status == "FINISHED" else
                              ("IN_PROGRESS" if status == "IN_PROGRESS" else "SCHEDULED"))
        appointments.append({"id": f"apt-{i + 1:03d}", "visitId": vid, "patientId": patient["id"], "patient": brief(patient),
                             "practitionerId": doctor["id"], "practitioner": {"id": doctor["id"], "fullName": doctor["fullName"]},
                             "status": status, "type": "OPD", "locationId": doctor["locationId"],
                             "specialityId": doctor["specialityId"], "speciality": speciality_by_id[doctor["specialityId"]],
                             "serviceId": "svc-opd-int", "service": {"id": "svc-opd-int", "name": "Дотрын эмчийн үзлэг", "price": 15000.0},
                             "organization": {"name": "Дотрын кабинет"},
                             "dateTime": when, "appointmentSlotId": f"slot-{doctor['id']}-{hour:02d}{minute // 30 * 30:02d}",
                             "appointmentSlot": {"startDateTime": when, "endDateTime": when.replace(f":{minute:02d}:00", f":{minute + 19:02d}:00")},
                             "note": "", "dateCreated": when})
    for i, patient in enumerate(patients[12:17]):
        vid, when = add_visit(patient, doctor, 0, 8, 30 + i * 5, "SCHEDULED")
        queue.append({"id": f"que-{i + 1:03d}", "visitId": vid, "patientId": patient["id"], "patient": brief(patient),
                      "practitionerId": doctor["id"], "priority": i + 1, "status": "WAITING", "checkInAt": when,
                      "service": {"id": "svc-consult", "name": "Дотрын эмчийн үзлэг"}, "dateCreated": when})
    # Earlier visits of the same people, so profiles have a history.
    for i, patient in enumerate(patients):
        for back in range(1 + i % 3):
            add_visit(patient, practitioners[back % 2], -(30 * (back + 1) + i), 10 + back, 0, "COMPLETE")
    # Earlier appointments for the profile's history of a few patients.
    for i, patient in enumerate(patients[:20]):
        for visit in [v for v in visits if v["patientId"] == patient["id"] and v["status"] == "COMPLETE"][:2]:
            appointments.append({"id": f"apt-h{len(appointments):03d}", "visitId": visit["id"], "patientId": patient["id"],
                                 "patient": brief(patient), "practitionerId": visit["practitionerId"], "status": "FINISHED",
                                 "type": "OPD", "specialityId": visit["specialityId"], "speciality": visit["speciality"],
                                 "organization": {"name": visit["speciality"]["name"] + " кабинет"},
                                 "dateTime": visit["visitDate"], "appointmentSlot": {"startDateTime": visit["visitDate"]},
                                 "dateCreated": visit["visitDate"]})

    # A care plan of the work list, with two activities and their tasks over several days: the
    # first activity's id is the one the stay's nursing tasks name (cpa-01 ...), its patient and
    # visit the stay's.
    def care_plan(i, patient, visit_id, sid, sname, when):
        status = ["ACTIVE", "COMPLETED", "DRAFT", "ON_HOLD", "ACTIVE", "ACTIVE"][i]
        nurse_services = [("svc-bp", "Даралт хэмжих"), ("svc-drs", "Боолт солих")]
        activities = []
        for a, (aid, (asid, _)) in enumerate(zip([f"cpa-{i + 1:02d}", f"cpa-{i + 1:02d}b"], nurse_services)):
            tasks = []
            for d in range(-1, 3):
                for hour in ([9, 17] if a == 0 else [11]):
                    tasks.append({"id": f"cpt-{i + 1:02d}{a + 1}{d + 2}{hour}", "activityId": aid, "patientId": patient["id"],
                                  "taskType": "NURSING", "scheduledDate": f"{{{{today{d:+d}}}}}T{hour:02d}:00:00",
                                  "practitionerId": "pr-1" if d < 1 else None,
                                  "status": "completed" if d < 0 else "not-started", "serviceId": asid,
                                  "dateCreated": "{{today-1}}T07:30:00", "voided": False})
            activities.append({"id": aid, "voided": False, "carePlanId": f"ncp-{i + 1:03d}", "serviceId": asid,
                               "frequency": "BID" if a == 0 else "QD", "patientId": patient["id"], "repeatCount": 4,
                               "startDate": "{{today-1}}T00:00:00", "status": "DRAFT" if status == "DRAFT" else "ACTIVE",
                               "serviceBaseType": "NURSING", "tasks": tasks})
        return {"id": f"ncp-{i + 1:03d}", "service": {"id": sid, "name": sname}, "creatorUserId": doctor["id"],
                "status": status, "dateCreated": when, "title": "Сувилгааны төлөвлөгөө", "patientId": patient["id"],
                "patient": brief(patient), "visitId": visit_id, "practitionerId": doctor["id"],
                "startDate": "{{today-1}}T00:00:00",
                "activities": activities}

    # The doctor's admitted patients, appointment requests from other hospitals and own orders of
    # the work list; made after everything above, so the earlier files keep their values.
    admissions, care_plans, radiology_orders = [], [], []
    radiology_studies = []
    wards = [loc for loc in LOCATIONS if loc["type"] == "WARD" and loc.get("baseType") == "IPD"]
    bed_types = ["Энгийн", "Тусгай"]
    for i, patient in enumerate(patients[20:26]):
        day = -(i % 3)
        when = f"{{{{today{day:+d}}}}}T{8 + i:02d}:15:00" if day else f"{{{{today}}}}T{8 + i:02d}:15:00"
        ward = wards[i % len(wards)]
        vid, _ = add_visit(patient, doctor, day, 8 + i, 15, "IN_PROGRESS", "IPD")
        # The attending doctor's register number: the insurer's seal is cancelled under it.
        attending = {"id": doctor["id"], "fullName": doctor["fullName"]} | (
            {"nationalityId": doctor["nationalityId"]} if doctor.get("nationalityId") else {})
        admissions.append({"id": f"adm-{i + 1:03d}", "visitId": vid, "patientId": patient["id"], "patient": brief(patient),
                           "practitionerId": doctor["id"], "practitioner": attending,
                           "admissionDate": when, "status": "ADMITTED" if i < 5 else "DISCHARGED", "baseType": "IPD",
                           "wardId": ward["id"], "ward": {"id": ward["id"], "name": ward["name"]},
                           "specialityId": SPECIALITIES[i % 3]["id"],
                           "bed": {"id": f"bed-{i + 1:02d}", "voided": False, "code": f"Ор {i + 1}",
                                   "bedType": {"id": f"bt-{i % 2 + 1}", "voided": False, "name": bed_types[i % 2]}},
                           "dateCreated": when, "voided": False})
    hospitals = ["Улсын нэгдүгээр төв эмнэлэг", "Сонгинохайрхан дүүргийн нэгдсэн эмнэлэг"]
    for i, patient in enumerate(patients[26:29]):
        hour, minute = 14 + i, 10
        when = f"{{{{today}}}}T{hour:02d}:{minute:02d}:00"
        appointments.append({"id": f"apt-r{i + 1:02d}", "patientId": patient["id"], "patient": brief(patient),
                             "practitionerId": doctor["id"], "practitioner": {"id": doctor["id"], "fullName": doctor["fullName"],
                                                                               "lastName": doctor["lastName"], "firstName": doctor["firstName"]},
                             "status": "PENDING", "type": "OPD", "locationId": doctor["locationId"],
                             "location": {"id": doctor["locationId"], "name": LOCATIONS[0]["name"]},
                             "externalHospitalId": hospitals[i % 2], "specialityId": doctor["specialityId"],
                             "lastNote": {"note": "Давтан үзлэгт илгээв"}, "dateTime": when,
                             "appointmentSlot": {"startDateTime": when}, "dateCreated": when})
    for i, patient in enumerate(patients[:6]):
        when = f"{{{{today}}}}T{9 + i:02d}:40:00"
        order_patient = {"id": patient["id"], "fullName": patient["fullName"], "code": patient["code"]}
        sid, sname, _ = ORDER_SERVICES[i % len(ORDER_SERVICES)]
        radiology_orders.append({"id": f"rad-{i + 1:03d}", "patientId": patient["id"], "patient": order_patient,
                                 "service": {"id": "svc-xray", "name": ORDER_SERVICES[2][1]}, "creatorUserId": doctor["id"],
                                 "status": ["BOOKED", "ON_PROGRESS", "FINAL"][i % 3], "priority": "R", "dateCreated": when})
        radiology_studies.append({"id": f"rst-{i + 1:03d}", "orderId": f"rad-{i + 1:03d}",
                                  "studyInstanceUid": f"1.2.826.0.1.3680043.8.498.{i + 1}",
                                  "studyDescription": ORDER_SERVICES[2][1], "modality": "CR",
                                  "status": ["BOOKED", "ON_PROGRESS", "FINAL"][i % 3], "patientId": patient["id"],
                                  "patient": order_patient, "practionerId": doctor["id"],
                                  "practitioner": {"id": doctor["id"], "lastName": doctor["lastName"],
                                                   "firstName": doctor["firstName"]},
                                  "order": {"id": f"rad-{i + 1:03d}", "visitId": visits[i % len(visits)]["id"],
                                            "specialityId": doctor["specialityId"],
                                            "service": {"id": "svc-xray", "name": ORDER_SERVICES[2][1]}},
                                  "dateCreated": when, "voided": False})
        care_plans.append(care_plan(i, patients[20 + i], admissions[i]["visitId"], sid, sname, when))
    for number, episode in enumerate(episodes):
        episode["practitionerId"] = next(v["practitionerId"] for v in visits if v["id"] == episode["visits"][0]["id"])
    # Day-service stays (the day-service screen lists every episode): day treatments and a day
    # surgery, one not yet given a doctor.
    for n, (who, doctor_id, title) in enumerate([(patients[30], "pr-1", "Өдрийн эмчилгээ"),
                                                 (patients[31], "pr-2", "Өдрийн мэс засал"),
                                                 (patients[32], "pr-1", "Хими эмчилгээ"),
                                                 (patients[33], None, "Өдрийн эмчилгээ")]):
        episode = {"id": f"epi-ds-{n + 1}", "patientId": who["id"], "title": title, "status": "ACTIVE",
                   "episodeType": "DAY_SERVICE", "plannedStartDate": f"{{{{today}}}}T{8 + n:02d}:00:00",
                   "plannedEndDate": f"{{{{today+{n + 1}}}}}T{8 + n:02d}:00:00", "comment": "Өдрийн эмчилгээний хуваарь",
                   "visits": []}
        if doctor_id:
            episode["practitionerId"] = doctor_id
        episodes.append(episode)

    # The doctor's notifications, sent (the list asks for those), the last one read.
    notifications = [
        {"id": "not-1", "title": "Шинжилгээний хариу гарлаа: " + patients[0]["fullName"], "body": "Цусны дэлгэрэнгүй шинжилгээ",
         "userId": doctor["id"], "status": "SENT", "notificationType": "LAB_RESULT", "dateCreated": "{{today}}T08:10:00"},
        {"id": "not-2", "title": "Шинэ цаг захиалга: " + patients[5]["fullName"], "body": "10:40 Дотрын кабинет 101",
         "userId": doctor["id"], "status": "SENT", "notificationType": "APPOINTMENT", "dateCreated": "{{today}}T07:55:00"},
        {"id": "not-3", "title": "Хэвтэн эмчлүүлэх: " + patients[20]["fullName"], "body": "Дотрын тасаг, 3-р давхар",
         "userId": doctor["id"], "status": "SENT", "notificationType": "ADMISSION", "dateCreated": "{{today-1}}T16:20:00",
         "readAt": "{{today-1}}T17:05:00"},
    ]
    erp = messaging(practitioners[0]["fullName"], [p["fullName"] for p in practitioners[1:4]])
    # The invoice of the first visit on the payment desk, partly paid, with its two lines.
    erp["account.move"] = [
        {"id": 1001, "name": "INV/2026/01001", "state": "posted", "payment_state": "partial", "move_type": "out_invoice",
         "amount_total": 85000, "amount_residual": 35000, "invoice_line_ids": [2001, 2002],
         "partner_id": [57, patients[0]["fullName"]], "payment_reference": "INV/2026/01001",
         "invoice_date": "{{today}}", "create_date": "{{today}} 01:14:00", "invoice_origin": "S03001",
         "amount_total_signed": 85000, "amount_tax_signed": 9107, "write_uid": [2, "Кассчин"],
         "message_ids": [], "message_follower_ids": [],
         "invoice_payments_widget": {"content": [
             {"date": "{{today}}", "amount": 50000, "journal_name": "Бэлэн", "payment_method_name": "Manual"}]}},
        # A credit note of the same visit, for the credit-note list.
        {"id": 1051, "name": "RINV/2026/00051", "ref": "Буцаалт: INV/2026/01001", "state": "posted",
         "payment_state": "not_paid", "move_type": "out_refund", "amount_total": 25000, "amount_residual": 25000,
         "amount_total_signed": -25000, "amount_tax_signed": -2679, "invoice_line_ids": [2051],
         "partner_id": [57, patients[0]["fullName"]], "invoice_origin": "S03001", "invoice_date": "{{today}}",
         "create_date": "{{today}} 09:20:00", "write_uid": [2, "Кассчин"],
         "message_ids": [], "message_follower_ids": []}]
    # The payment form's journals: cash, bank transfer, QR, card terminal and the state insurance.
    erp["account.journal"] = [
        {"id": jid, "name": name, "type": kind, "active": True, "available_payment_method_ids": [1],
         "inbound_payment_method_line_ids": [jid * 10 + 1], "outbound_payment_method_line_ids": [jid * 10 + 2]}
        for jid, name, kind in [(7, "Бэлэн", "cash"), (8, "Банк", "bank"), (9, "QPay", "bank"), (10, "POS", "bank"),
                                (11, "ЭМД", "bank")]]
    erp["account.move.line"] = [
        {"id": 2001, "product_id": [31, "Дотрын эмчийн үзлэг"], "quantity": 1, "price_unit": 25000,
         "price_total": 25000, "create_date": "{{today}} 01:10:00"},
        {"id": 2002, "product_id": [32, "Цусны ерөнхий шинжилгээ"], "quantity": 2, "price_unit": 30000,
         "price_total": 60000, "create_date": "{{today}} 01:12:00"},
        {"id": 2051, "product_id": [31, "Дотрын эмчийн үзлэг"], "quantity": 1, "price_unit": 25000,
         "price_total": 25000, "create_date": "{{today}} 09:20:00"}]
    # A paid invoice of the same patient with its e-receipt (the first of the list below), which the
    # payment desk can return as a credit note.
    erp["account.move"].append(
        {"id": 1002, "name": "INV/2026/01002", "state": "posted", "payment_state": "paid", "move_type": "out_invoice",
         "journal_id": [1, "Борлуулалт"], "amount_total": 25000, "amount_residual": 0, "invoice_line_ids": [2003, 2004],
         "partner_id": [57, patients[0]["fullName"]], "payment_reference": "INV/2026/01002",
         "invoice_date": "{{today}}", "create_date": "{{today}} 02:14:00", "invoice_origin": "S03001",
         "amount_total_signed": 25000, "amount_tax_signed": 2679, "write_uid": [2, "Кассчин"],
         "message_ids": [], "message_follower_ids": [], "visitId": visits[0]["id"], "patientId": patients[0]["id"],
         "invoice_payments_widget": {"content": [
             {"date": "{{today}}", "amount": 25000, "journal_name": "Бэлэн", "payment_method_name": "Manual"}]}})
    erp["account.move.line"] += [
        {"id": 2003, "product_id": [33, "Шээсний ерөнхий шинжилгээ"], "quantity": 1, "price_unit": 10000,
         "price_total": 10000, "create_date": "{{today}} 02:10:00"},
        {"id": 2004, "product_id": [34, "Сахарын шинжилгээ"], "quantity": 3, "price_unit": 5000,
         "price_total": 15000, "create_date": "{{today}} 02:12:00"}]
    # The payment dashboard's earlier days: paid, unpaid and partly paid invoices of other patients
    # and a paid credit note, so a chosen week draws its day chart.
    def dashboard_move(mid, name, kind, state, total, residual, day, patient, **more):
        sign = -1 if kind == "out_refund" else 1
        return {"id": mid, "name": name, "state": "posted", "payment_state": state, "move_type": kind,
                "amount_total": total, "amount_residual": residual, "amount_total_signed": sign * total,
                "amount_tax_signed": sign * round(total / 11), "invoice_line_ids": [],
                "partner_id": [patient, patients[patient - 57]["fullName"]],
                "invoice_date": f"{{{{today-{day}}}}}", "create_date": f"{{{{today-{day}}}}} 11:{mid % 60:02d}:00",
                "write_uid": [2, "Кассчин"], "message_ids": [], "message_follower_ids": [], **more}
    erp["account.move"] += [
        dashboard_move(1003, "INV/2026/01003", "out_invoice", "paid", 40000, 0, 1, 58),
        dashboard_move(1004, "INV/2026/01004", "out_invoice", "not_paid", 18000, 18000, 1, 59),
        dashboard_move(1005, "INV/2026/01005", "out_invoice", "paid", 65000, 0, 2, 58),
        dashboard_move(1006, "INV/2026/01006", "out_invoice", "partial", 120000, 20000, 3, 60),
        dashboard_move(1052, "RINV/2026/00052", "out_refund", "paid", 15000, 0, 2, 58,
                       ref="Буцаалт: INV/2026/01005")]
    # Who made each move, which the payment dashboard's cashier field narrows by: the desk's cashier
    # or the ERP user of the practitioner Сарнай Ганбат.
    first = practitioners[0]
    cashier, sarnai = [2, "Кассчин"], [4, first["lastName"] + " " + first["firstName"]]
    for move in erp["account.move"]:
        move["create_uid"] = sarnai if move["id"] in (1002, 1005, 1052) else cashier
    # The payments of those invoices, which the dashboard's income card totals per journal.
    erp["account.payment"] = [
        {"id": pid, "name": f"PAY/2026/{pid}", "state": "posted", "date": day, "journal_id": journal,
         "amount_company_currency_signed": amount, "create_uid": by}
        for pid, day, journal, amount, by in [
            (5001, "{{today}}", [7, "Бэлэн"], 50000.0, cashier), (5002, "{{today}}", [7, "Бэлэн"], 25000.0, sarnai),
            (5003, "{{today-1}}", [8, "Банк"], 40000.0, cashier), (5004, "{{today-2}}", [9, "QPay"], 65000.0, sarnai),
            (5005, "{{today-3}}", [7, "Бэлэн"], 100000.0, cashier)]]
    # The rewards a loyalty coupon unlocks on a sale order.
    erp["loyalty.reward"] = [{"id": 51, "description": "10% хөнгөлөлт"}, {"id": 52, "description": "Үнэгүй үзлэг"}]

    # The sale order of the first visit on the visit detail: its two services, invoiced once, and a
    # reward line; the visit's lines name the order's lines.
    first = visits[0]
    first["paymentStatus"] = "paid"
    first["saleOrderId"] = 3001
    first["saleOrderName"] = "S03001"
    first["orderDetails"] = [
        {"id": "od-001-1", "serviceName": "Дотрын эмчийн үзлэг", "saleOrderLineId": 4001, "quantity": 1,
         "serviceBaseType": "OUTPATIENT", "isEmergency": False, "paymentStatus": "PAID", "dateCreated": first["visitDate"]},
        {"id": "od-001-2", "serviceName": "Цусны ерөнхий шинжилгээ", "saleOrderLineId": 4002, "quantity": 2,
         "serviceBaseType": "LABORATORY", "isEmergency": False, "paymentStatus": "PAID", "dateCreated": first["visitDate"]}]
    # The sale orders: the first visit's, then those of today's other seen visits, every other one
    # invoiced and paid.
    erp["sale.order"] = [
        {"id": 3001, "name": "S03001", "state": "sale", "invoice_status": "invoiced", "invoice_count": 1,
         "invoice_ids": [1001], "order_line": [4001, 4002, 4003], "amount_total": 85000.0, "amount_unpaid": 35000.0,
         "message_ids": [], "message_follower_ids": []}] + [
        {"id": v["saleOrderId"], "name": v["saleOrderName"], "state": "sale",
         "invoice_status": "invoiced" if n % 2 == 0 else "to invoice", "amount_total": 25000 + 5000 * (n % 4),
         "amount_unpaid": 0.0 if n % 2 == 0 else float(25000 + 5000 * (n % 4)), "order_line": [], "invoice_ids": [],
         "message_ids": [], "message_follower_ids": []}
        for n, v in enumerate(x for x in visits if x.get("saleOrderName")) if v is not first]
    erp["sale.order.line"] = [
        {"id": 4001, "name": "Дотрын эмчийн үзлэг", "price_unit": 25000, "qty_invoiced": 1, "price_subtotal": 25000,
         "product_uom_qty": 1},
        {"id": 4002, "name": "Цусны ерөнхий шинжилгээ", "price_unit": 30000, "qty_invoiced": 2,
         "price_subtotal": 60000, "product_uom_qty": 2},
        {"id": 4003, "name": "Урамшуулал 5%", "is_reward_line": True, "price_unit": -4250, "qty_invoiced": 1,
         "price_subtotal": -4250, "product_uom_qty": 1}]

    # The drug catalogue of the prescription dialog; the second drug is short of stock.
    erp["product.template"] = [
        {"id": pid, "name": name, "name_mn": name, "name_en": en, "dose": dose, "qty_available": stock,
         "virtual_available": stock + 20, "drug_sell_condition": "rx-red", "e_general_type": "drug",
         "drug_usage": [1, "Oral"], "drug_type_id": [2, "Tablet"], "service_code": code,
         "categ_id": [7, "Эм"], "drug_dose_unit_text": "mg", "message_ids": [], "message_follower_ids": []}
        for pid, name, en, dose, stock, code in [
            (501, "Парацетамол", "Paracetamol", "500mg", 120, "D-501"),
            (502, "Амоксициллин", "Amoxicillin", "250mg", 4, "D-502"),
            (503, "Ибупрофен", "Ibuprofen", "200mg", 60, "D-503")]]
    # The supplies used with each drug's service, edited in the drug detail.
    service_supplies = [
        {"id": f"ss-{n + 1}", "serviceId": service, "supplyId": supply, "quantity": quantity, "size": size,
         "service": {"id": supply, "name": name}}
        for n, (service, supply, name, quantity, size) in enumerate([
            ("svc-drug-501", "sup-gauze", "Самбай", 2, "5"), ("svc-drug-501", "sup-syringe", "Тариур", 1, "2"),
            ("svc-drug-502", "sup-gloves", "Бээлий", 1, "")])]
    # The drug detail's stock on hand per location and lot, and its outgoing moves.
    erp["stock.quant"] = [
        {"id": 6100 + n, "product_id": [501, "Парацетамол"], "location_id": [loc, place], "lot_id": [80 + n, lot],
         "quantity": quantity, "inventory_quantity": quantity, "inventory_diff_quantity": 0,
         "in_date": "{{today-20}} 09:00:00"}
        for n, (loc, place, lot, quantity) in enumerate([
            (8, "WH/Stock", "LOT-2401", 80), (9, "WH/Pharmacy", "LOT-2402", 40)])]
    erp["stock.move.line"] = [
        {"id": 6200 + n, "product_id": [501, "Парацетамол"], "date": f"{{{{today-{n + 1}}}}} 11:30:00",
         "reference": f"WH/OUT/000{n + 1}", "lot_name": "LOT-2401", "qty_done": quantity,
         "location_id": [9, "WH/Pharmacy"], "location_dest_id": [5, "Partners/Customers"],
         "picking_partner_id": [900 + n, patient], "picking_code": "outgoing"}
        for n, (patient, quantity) in enumerate([("Батбаяр Дорж", 10), ("Сарангэрэл Бат", 6)])]
    # The pharmacy dashboard's reorder rules, more than one page of 16 over the drugs and their
    # stores, and the drugs' lots by expiration date: expired, and under one, two and three
    # months away (and later).
    stores = [(8, "WH/Stock"), (9, "WH/Pharmacy"), (10, "WH/Ward-1"), (11, "WH/Ward-2"), (12, "WH/Surgery"), (13, "WH/ICU")]
    erp["stock.warehouse.orderpoint"] = []
    for n in range(17):
        drug, (loc, place) = erp["product.template"][n % 3], stores[n // 3]
        minimum, maximum, on_hand = 10.0 + 5 * (n % 4), 60.0 + 10 * (n % 3), float((n * 7) % 25)
        erp["stock.warehouse.orderpoint"].append({
            "id": 6300 + n, "name": f"OP/{n + 1:05d}", "trigger": "auto", "active": True, "warehouse_id": [1, "WH"],
            "location_id": [loc, place], "product_id": [drug["id"], drug["name"]], "product_min_qty": minimum,
            "product_max_qty": maximum, "qty_multiple": 1.0, "qty_on_hand": on_hand, "qty_forecast": on_hand,
            "qty_to_order": maximum - on_hand, "days_to_order": 0.0, "visibility_days": 0})
    erp["stock.lot"] = [
        {"id": 7000 + n, "name": f"LOT-25{n + 1:02d}", "product_id": [drug["id"], drug["name"]],
         "expiration_date": f"{{{{today{days:+d}}}}} 12:00:00"}
        for n, (drug, days) in enumerate(zip(erp["product.template"] * 4, (-40, -3, 5, 12, 20, 35, 50, 70, 85, 88, 150, 300)))]

    # The diet catalogues of the settings screen: foods with their nutrients, meal categories of
    # patients and staff, and feeding types.
    diet_stamp = {"dateCreated": "{{today-20}}T08:30:00", "voided": False}
    food_items = [dict(id=f"food-{i + 1}", name=n, category=c, calories=k, protein=p, carbs=cb, fats=f,
                       dateChanged=f"{{{{today-{i + 1}}}}}T11:00:00", **diet_stamp)
                  for i, (n, c, k, p, cb, f) in enumerate([
                      ("Будаатай хуурга", "Үндсэн хоол", 320.0, 14.5, 42.0, 9.8),
                      ("Ногоотой шөл", "Шөл", 145.0, 6.2, 18.5, 4.1),
                      ("Цагаан будаа", "Гарнир", 130.0, 2.7, 28.2, 0.3),
                      ("Тахианы мах", "Үндсэн хоол", 239.0, 27.3, 0.0, 13.6),
                      ("Сүүтэй цай", "Ундаа", 60.0, 3.1, 4.8, 3.2),
                      ("Алимны чанамал", "Амттан", 48.0, 0.2, 12.1, 0.1),
                      ("Тараг", "Сүүн бүтээгдэхүүн", 63.0, 5.3, 7.0, 1.5)])]
    food_categories = [dict(id=f"fcat-{i + 1}", name=n, type=t, **diet_stamp) for i, (n, t) in enumerate([
        ("Дотрын тасаг", "PATIENT"), ("Мэс заслын тасаг", "PATIENT"), ("Хүүхдийн тасаг", "PATIENT"),
        ("Ажилчдын хоол", "EMPLOYEE"), ("Шөнийн ээлж", "EMPLOYEE")])]
    feeding_types = [dict(id=f"feed-{i + 1}", name=n, dateChanged=f"{{{{today-{i + 2}}}}}T09:40:00", **diet_stamp)
                     for i, n in enumerate(["Амаар", "Гуурсаар", "Судсаар", "Зөөлөн хоол"])]
    # The meal calendar's entries: days of this week (the first today), one with a time part and
    # two outside the week, which the calendar leaves out.
    food_calendar_items = [dict(id=f"fcal-{i + 1}", date=d, categoryId=c, seq=1, itemId=f, mealType=m, note="noted",
                                **diet_stamp)
                           for i, (d, c, f, m) in enumerate([
                               ("{{today}}", "fcat-1", "food-1", "Breakfast"), ("{{today}}", "fcat-1", "food-2", "Lunch"),
                               ("{{today+1}}", "fcat-2", "food-3", "Lunch"), ("{{today+2}}", "fcat-3", "food-5", "Snacks/tea"),
                               ("{{today+3}}", "fcat-4", "food-4", "Lunch"), ("{{today+5}}", "fcat-5", "food-7", "Dinner"),
                               ("{{today+1}}T00:00:00", "fcat-1", "food-6", "Breakfast"),
                               ("{{today-1}}", "fcat-1", "food-2", "Dinner"), ("{{today+8}}", "fcat-2", "food-3", "Lunch")])]

    # The laboratory's catalogues of the settings screen.
    stamp = {"dateCreated": "{{today-30}}T09:00:00", "dateChanged": "{{today-2}}T10:15:00"}
    lab_types = [dict(id=f"lty-{i + 1}", nameMn=mn, nameEn=en, **stamp) for i, (mn, en) in
                 enumerate([("Биохими", "Biochemistry"), ("Гематологи", "Haematology"), ("Шээсний шинжилгээ", "Urinalysis")])]
    lab_samples = [dict(id=f"lsa-{i + 1}", nameMn=mn, nameEn=en, **stamp) for i, (mn, en) in
                   enumerate([("Ийлдэс", "Serum"), ("Бүх цус", "Whole blood"), ("Шээс", "Urine")])]
    lab_tubes = [dict(id=f"ltu-{i + 1}", name=n, **stamp) for i, n in enumerate(["EDTA", "Цитрат", "Гель"])]
    lab_units = [dict(id=f"lun-{i + 1}", name=n, **stamp) for i, n in enumerate(["g/L", "mmol/L", "10^9/L", "µmol/L"])]
    lab_makers = [dict(id=f"lmk-{i + 1}", name=n, **stamp) for i, n in enumerate(["Roche", "Sysmex", "Mindray"])]
    lab_equipments = [dict(id=f"leq-{i + 1}", name=n, makerId=m["id"], make={"id": m["id"], "name": m["name"]}, **stamp)
                      for i, (n, m) in enumerate([("Cobas c311", lab_makers[0]), ("XN-550", lab_makers[1]),
                                                  ("BC-5150", lab_makers[2])])]
    lab_bacteria_classes = [dict(id=f"lbc-{i + 1}", code=c, name=n, seq=i + 1, **stamp) for i, (c, n) in
                            enumerate([("GP", "Грам эерэг"), ("GN", "Грам сөрөг"), ("AN", "Агааргүйд ургагч")])]
    lab_bacteria = [dict(id=f"lba-{i + 1}", type=t["id"], code=c, name=n, seq=i + 1, **stamp) for i, (c, n, t) in
                    enumerate([("SA", "Staphylococcus aureus", lab_bacteria_classes[0]),
                               ("EC", "Escherichia coli", lab_bacteria_classes[1]),
                               ("CP", "Clostridium perfringens", lab_bacteria_classes[2])])]
    lab_antibiotics = [dict(id=f"lab-{i + 1}", classId=k["id"], code=c, name=n, seq=i + 1, low=lo, high=hi, volume=v,
                            remarks="", **stamp) for i, (c, n, lo, hi, v, k) in
                       enumerate([("AMP", "Ampicillin", "13", "17", "10", lab_bacteria_classes[1]),
                                  ("OXA", "Oxacillin", "10", "13", "1", lab_bacteria_classes[0]),
                                  ("MTZ", "Metronidazole", "15", "21", "5", lab_bacteria_classes[2])])]

    speciality_of = {s["id"]: s for s in SPECIALITIES}
    # A service's code is its id in capitals ("SVC-OPD-INT"): searches ask by name or code.
    services = [dict(id=i, code=i.upper(), name=n, baseType=t, price=fee, emd=emd, status="ACTIVE", voided=False,
                     practitioners=[{"id": doctor}], specialities=[speciality_of[spec]])
                for i, n, doctor, spec, t, fee, emd in CONSULTATIONS]
    services += [dict(id=i, code=i.upper(), name=n, baseType="LABORATORY", price=fee, emd=False, status="ACTIVE", voided=False,
                      practitioners=[], specialities=[], labTypeId=lab_type, sampleId=sample, tubeId=tube,
                      equipmentId=device, labAnalyzeIds=analyses)
                 for i, n, fee, lab_type, sample, tube, device, analyses in LAB_SERVICES]
    services += [dict(id=i, code=i.upper(), name=n, baseType="OUTPATIENT", price=fee, emd=False, status="ACTIVE", voided=False,
                      practitioners=[], specialities=[], serviceType=PHYSIO_SERVICE_TYPE)
                 for i, n, fee in PHYSIO_SERVICES]
    # Half-hour slots of the two doctors, today from 9 to 17, with their doctor and room as the
    # server joins them.
    location_of = {loc["id"]: loc for loc in LOCATIONS}
    appointment_slots = [dict(id=f"slot-{p['id']}-{h:02d}{m:02d}", practitionerId=p["id"], locationId=p["location"],
                              specialityId=p["speciality"],
                              startDateTime=f"{{{{today}}}}T{h:02d}:{m:02d}:00",
                              endDateTime=f"{{{{today}}}}T{h + (m + 30) // 60:02d}:{(m + 30) % 60:02d}:00",
                              status="ACTIVE", slotCount=1, activeSlotCount=1, voided=False,
                              practitioner=by_id[p["id"]], location=location_of[p["location"]])
                         for p in PRACTITIONERS[:2] for h in range(9, 17) for m in (0, 30)]
    # The ultrasound's 20-minute slots, today from 10 to 12.
    appointment_slots += [dict(id=f"slot-equipment-us-{h:02d}{m:02d}", equipmentId="equipment-us",
                               startDateTime=f"{{{{today}}}}T{h:02d}:{m:02d}:00",
                               endDateTime=f"{{{{today}}}}T{h + (m + 20) // 60:02d}:{(m + 20) % 60:02d}:00",
                               status="ACTIVE", slotCount=1, activeSlotCount=1, voided=False,
                               equipment={"id": "equipment-us", "voided": False, "name": "Ultrasound", "type": "US",
                                          "status": "ACTIVE"})
                          for h in (10, 11) for m in (0, 20, 40)]
    # The imaging services with their modality-worklist attributes.
    radiology_services = [dict(id=f"rsv-{i + 1:02d}", name=n, description=d, modality=m, aeTitle=ae,
                               station=st, spStepId=f"SPS{i + 1:03d}", spStepDesc=n, reqProcId=f"RP{i + 1:03d}",
                               reqProcDesc=d, examCode=code, voided=False, dateCreated="{{today}}T08:00:00")
                          for i, (n, d, m, ae, st, code) in enumerate(RADIOLOGY_SERVICES)]
    queue_rooms = [dict(id=i, name=n, locationId=loc, baseType=t, totalPriority=30, status="ACTIVE", voided=False)
                   for i, n, loc, t in QUEUE_ROOMS]

    # The planned medication administrations of the admitted stays, two drug lines each given
    # twice a day from yesterday through the week from today, and the prescription lines they name.
    prescription_details, product_usages = [], []
    drugs = [("Парацетамол", "500mg", "Oral"), ("Цефтриаксон", "1g", "Injection")]
    for a, admission in enumerate(admissions[:5]):
        for d, (drug, dose, route) in enumerate(drugs):
            line_id = f"rxd-{a + 1:03d}-{d + 1}"
            prescription_details.append({"id": line_id, "dose": dose, "quantity": 1 + d, "routeOfAdministration": route,
                                         "specialInstruction": "Хоолны дараа" if d == 0 else "",
                                         "drug": {"name": drug}, "voided": False})
            for day in range(-1, 7):
                for hour in (8, 20):
                    stamp = f"{{{{today{day:+d}}}}}" if day else "{{today}}"
                    status = "GIVEN" if day < 0 else ("SKIPPED" if day == 0 and hour == 8 and d == 1 else "ACTIVE")
                    usage = {"id": f"pu-{a + 1:03d}-{d + 1}-{day + 1}{hour:02d}", "patientId": admission["patientId"],
                             "admissionId": admission["id"], "parentVisitId": admission["visitId"],
                             "visitId": admission["visitId"],
                             "prescriptionDetailId": line_id, "serviceId": f"srv-drug-{d + 1}",
                             "service": {"name": drug}, "plannedDate": f"{stamp}T{hour:02d}:00:00", "status": status,
                             "usedBodySite": None, "isDisposed": False, "witness": None, "sideEffect": False,
                             "dateCreated": f"{stamp}T07:00:00", "voided": False}
                    if status == "SKIPPED":
                        usage["note"] = "Өвчтөн унтаж байсан"
                    product_usages.append(usage)

    # The e-receipts of the list: five of today and one of yesterday, of a person (a lottery
    # number) or of an organisation (its register number and name), one of them cancelled. Made
    # without the random source, so the files above stay as they were.
    receipt_buyers = [None, ("5012345", "Qorvane Trade LLC"), None, None, ("2645831", "Номин Холдинг ХХК"), None]
    ebarimts = []
    for i, (patient, buyer) in enumerate(zip(patients[:6], receipt_buyers)):
        total = 25000 + 15000 * i
        stamp = "{{today-1}}" if i == 5 else "{{today}}"
        receipt = {"id": f"ebr-{i + 1:03d}", "dateCreated": f"{stamp}T{9 + i:02d}:{(17 * i + 5) % 60:02d}:00",
                   "voided": False, "ddtd": f"{3712000045 + i * 7919:010d}{20260000000000000000000 + i * 104729:023d}"}
        if not buyer:
            receipt["lottery"] = f"{LETTERS[(3 * i) % len(LETTERS)]}{LETTERS[(5 * i + 7) % len(LETTERS)]} {48213507 + i * 1301:08d}"
        receipt |= {"qrData": "".join(str((i * 7 + k * 3 + k // 5) % 10) for k in range(96)),
                    "patientId": patient["id"], "invoiceId": 1002 + i}
        if buyer:
            receipt["merchantRegno"], receipt["merchantName"] = buyer
        receipt |= {"invoiceNumber": f"INV/2026/{1002 + i:05d}", "totalAmount": float(total),
                    "vatAmount": round(total / 11, 2), "status": "cancelled" if i == 3 else "sent",
                    "patient": {k: patient[k] for k in ("id", "code", "name", "lastName", "firstName", "fullName")}}
        ebarimts.append(receipt)
    # The cashier of the payment desk, made without the random source, so the files above stay
    # as they were.
    practitioners.append({"id": "pr-6", "userId": "user-cs-501", "code": "CS-501", "name": [{"lastName": "Сүрэн", "firstName": "Энхтуяа"}],
                          "lastName": "Сүрэн", "firstName": "Энхтуяа", "fullName": "С. Энхтуяа", "gender": "FEMALE", "role": "Кассир",
                          "specialityId": None, "locationId": "loc-reception", "status": "ACTIVE",
                          "contact": [{"use": "mobile", "phone": "99115050"}], "voided": False, "specialities": [], "services": []})
    # The paid payment order of the paid list: two invoices, the ordered services their lines
    # bill, a receipt, and its payments (a pending QR payment left unpaid beside the paid ones).
    # Made without the random source, so the files above stay as they were.
    cashier = practitioners[-1]
    po_patient = patients[1]
    po_services = {s["id"]: s for s in services}
    invoice_lines = [("po-inv-001", ["svc-opd-int", "svc-lab-bio", "svc-lab-cbc"]), ("po-inv-002", ["svc-opd-ent", "svc-lab-cbc"])]
    payment_order_details, po_invoices = [], []
    for i, (invoice_id, service_ids) in enumerate(invoice_lines):
        details, total = [], 0
        for k, sid in enumerate(service_ids):
            service = po_services[sid]
            price = service["price"]
            detail_id = f"od-po-{i + 1}{k + 1:02d}"
            payment_order_details.append({"id": detail_id, "dateCreated": f"{{{{today}}}}T{9 + i:02d}:{10 * k + 5:02d}:00",
                                          "serviceName": service["name"], "serviceId": sid, "patientId": po_patient["id"],
                                          "visitId": f"vis-po-{i + 1:03d}", "quantity": 1, "unitPrice": price,
                                          "totalAmount": price, "paymentStatus": "PAID", "orderDetailStatus": "COMPLETE",
                                          "appointmentService": {"productType": "service"}, "voided": False})
            details.append({"id": f"{invoice_id}-{k + 1}", "invoiceId": invoice_id, "sourceId": detail_id, "serviceId": sid,
                            "quantity": 1, "unitPrice": price, "totalAmount": price, "serviceName": service["name"],
                            "serviceCode": service["code"], "sourceType": "ORDER_DETAIL", "voided": False})
            total += price
        po_invoices.append({"id": invoice_id, "dateCreated": f"{{{{today}}}}T{9 + i:02d}:00:00", "voided": False,
                            "invoiceDate": f"{{{{today}}}}T{9 + i:02d}:00:00", "invoiceNumber": f"INV-2026-{i + 41:05d}",
                            "status": "CONFIRMED", "paymentStatus": "PAID", "totalAmount": float(total), "vatAmount": round(total / 11, 2),
                            "dueAmount": 0.0, "patientId": po_patient["id"], "details": details})
    po_total = sum(invoice["totalAmount"] for invoice in po_invoices)
    po_payments = [{"id": "pay-po-001", "dateCreated": "{{today}}T10:20:00", "voided": False, "paymentNumber": "PAY-000311",
                    "patientId": po_patient["id"], "status": "PENDING", "paymentMethod": "QPAY", "paid": False, "amount": po_total},
                   {"id": "pay-po-002", "dateCreated": "{{today}}T10:24:00", "voided": False, "paymentNumber": "PAY-000312",
                    "patientId": po_patient["id"], "status": "PAID", "paymentMethod": "QPAY", "paid": True, "amount": 40000.0,
                    "paidDate": "{{today}}T10:25:00"},
                   {"id": "pay-po-003", "dateCreated": "{{today}}T10:27:00", "voided": False, "paymentNumber": "PAY-000313",
                    "patientId": po_patient["id"], "status": "PAID", "paymentMethod": "CASH", "paid": True,
                    "amount": po_total - 40000.0, "paidDate": "{{today}}T10:27:00"}]
    payment_orders = [{"id": "po-001", "dateCreated": "{{today}}T10:00:00", "voided": False, "expiredDate": "{{today}}T23:59:59",
                       "totalAmount": po_total, "patientId": po_patient["id"], "status": "PAID",
                       "patient": brief(po_patient) | {"patientClass": "OUTPATIENT"},
                       "practitioner": {k: cashier[k] for k in ("id", "code", "name", "lastName", "firstName", "fullName")},
                       "ebarimt": {"id": "ebr-po-001", "dateCreated": "{{today}}T10:28:00", "voided": False,
                                   "ddtd": "371200459620260000000000000000301", "lottery": "ТА 51233017",
                                   "patientId": po_patient["id"], "totalAmount": po_total,
                                   "vatAmount": round(po_total / 11, 2), "status": "sent"},
                       "invoices": po_invoices, "payments": po_payments}]
    # The payment order's invoices as the invoice search gives them: the patient joined, one paid
    # by QPay and one in cash.
    paid_invoices = [invoice | {"patient": brief(po_patient),
                                "payments": [{"id": f"pay-{invoice['id']}", "dateCreated": invoice["dateCreated"], "voided": False,
                                              "patientId": po_patient["id"], "status": "PAID", "paymentMethod": method,
                                              "paid": True, "amount": invoice["totalAmount"]}]}
                     for invoice, method in zip(po_invoices, ("QPAY", "CASH"))]
    # The day's other ordered services, for the order-detail list: one booked onto a slot, one into
    # a queue, one into both, and two not booked yet (one of them insured).
    for n, (patient, sid, slot, queue_entry, paid) in enumerate([
            (patients[3], "svc-opd-int", f"slot-{practitioners[0]['id']}-1000", None, "PAID"),
            (patients[4], "svc-opd-ent", None, "qe-bl-002", "UNPAID"),
            (patients[5], "svc-opd-int", f"slot-{practitioners[0]['id']}-1030", "qe-bl-003", "PAID"),
            (patients[6], "svc-lab-bio", None, None, "UNPAID"),
            (patients[7], "svc-lab-cbc", None, None, "PAID")]):
        service = po_services[sid]
        line = {"id": f"od-bl-{n + 1:03d}", "dateCreated": f"{{{{today}}}}T{11 + n:02d}:15:00",
                "serviceName": service["name"], "serviceId": sid, "patientId": patient["id"], "quantity": 1,
                "unitPrice": service["price"], "totalAmount": service["price"], "paymentStatus": paid,
                "orderDetailStatus": "ACTIVE", "emd": n == 4, "voided": False}
        if slot: line["appointmentSlotId"] = slot
        if queue_entry: line["queueEntryId"] = queue_entry
        payment_order_details.append(line)
    # Two refund requests over the payment order's services.
    refund_lines = [("rf-001", "pending", "Үйлчилгээ цуцлагдсан", [payment_order_details[1]]),
                    ("rf-002", "approved", "Давхар төлөгдсөн", [payment_order_details[3], payment_order_details[4]])]
    refunds = [{"id": refund_id, "dateCreated": f"{{{{today}}}}T{11 + i:02d}:00:00", "voided": False,
                "refundDate": "{{today}}", "refundTotalAmount": float(sum(d["unitPrice"] for d in details)),
                "status": status, "reason": reason, "patient": brief(po_patient),
                "refundItems": [{"id": f"{refund_id}-{k + 1}", "voided": False, "quantity": 1, "refundUnitPrice": d["unitPrice"],
                                 "orderDetailId": d["id"], "refundId": refund_id} for k, d in enumerate(details)]}
               for i, (refund_id, status, reason, details) in enumerate(refund_lines)]
    # The specialities with their practitioners, as the server joins them (the booking drawer asks
    # for a practitioner's specialities).
    disciplines = [s | {"practitioners": [{"id": p["id"]} for p in PRACTITIONERS if p["speciality"] == s["id"]]} for s in SPECIALITIES]
    # The wards' drug orders, made without the random source: the drugs as catalogue services
    # (named by the entity map), the wards of the doctor and the nurse, and the preview of the
    # drugs prescribed to three admitted patients, per line with the sums per drug.
    ward_drugs = [(drug["id"], f"{drug['name']} {drug['dose']}", drug["service_code"]) for drug in erp["product.template"]]
    services += [{"id": f"svc-drug-{odoo}", "code": code, "name": name, "baseType": "PHARMACY", "generalType": "DRUG",
                  "status": "ACTIVE", "voided": False} for odoo, name, code in ward_drugs]
    # The signed-in user's practitioner id is the user's id (the login keeps the user info's userId).
    location_practitioners = [{"id": f"lp-{p}-{loc}", "practitionerId": by_id[p]["userId"], "locationId": loc, "voided": False,
                               "location": location_of[loc]}
                              for p, loc in (("pr-1", "loc-ward-1"), ("pr-1", "loc-ward-2"), ("pr-3", "loc-ward-1"))]
    ward_patients = [admission["patientId"] for admission in admissions[:3]]
    preview_lines = [(ward_patients[0], 501, 6), (ward_patients[1], 501, 4), (ward_patients[0], 503, 3),
                     (ward_patients[2], 502, 9)]
    order_collect_preview = {
        "detail": [{"id": f"rxd-ward-{i + 1}", "patientId": patient, "serviceId": f"svc-drug-{odoo}", "odooId": odoo,
                    "quantity": quantity, "dateCreated": "{{today}}T08:00:00", "voided": False}
                   for i, (patient, odoo, quantity) in enumerate(preview_lines)],
        "quantitySumByDrug": {}}
    for _, odoo, quantity in preview_lines:
        sums = order_collect_preview["quantitySumByDrug"]
        sums[f"svc-drug-{odoo}"] = sums.get(f"svc-drug-{odoo}", 0) + quantity
    # Four collections of the first ward, one in each workflow status, each with its drug lines
    # and the prescription lines the labels are printed from.
    statuses = ["REQUESTED", "CONFIRMED", "PREPARED", "DELIVERED"]
    drug_names = {odoo: (name.split(" ")[0], name.split(" ")[-1]) for odoo, name, _ in ward_drugs}
    prescriber = {"id": "user-dr-101", "fullName": "Г. Сарнай"}
    order_collections = []
    for c, status in enumerate(statuses):
        cid = f"oc-{c + 1:03d}"
        lines = preview_lines[c % 2:c % 2 + 3]
        order_collections.append({
            "id": cid, "dateCreated": f"{{{{today-{c}}}}}T09:{10 + c:02d}:00", "voided": False,
            "creatorUser": {"fullName": "Ц. Оюун"}, "locationId": "loc-ward-1", "location": location_of["loc-ward-1"],
            "startDate": f"{{{{today-{c + 3}}}}}T00:00:00", "endDate": f"{{{{today-{c}}}}}T23:59:59",
            "status": status, "sourceLocationId": "loc-wh-main", "targetLocationid": "loc-wh-ward-1",
            "approvedBy": None if status == "REQUESTED" else "pr-1",
            "approvedByPractitioner": None if status == "REQUESTED" else by_id["pr-1"],
            "details": [{"id": f"{cid}-l{i + 1}", "dateCreated": f"{{{{today-{c}}}}}T09:{10 + c:02d}:00", "voided": False,
                         "locationOrderCollectionId": cid, "odooDrugId": odoo, "requestedQuantity": quantity,
                         "recievedQuantity": quantity if status == "DELIVERED" else None,
                         "recievedBy": "pr-3" if status == "DELIVERED" else None, "status": status,
                         "patientId": patient, "service": {"id": f"svc-drug-{odoo}", "name": drug_names[odoo][0]}}
                        for i, (patient, odoo, quantity) in enumerate(lines)],
            "prescriptionDetails": [{"id": f"{cid}-rx{i + 1}", "patientId": patient, "serviceId": f"svc-drug-{odoo}",
                                     "odooId": odoo, "quantity": quantity, "dose": drug_names[odoo][1],
                                     "drug": {"id": odoo, "name": drug_names[odoo][0], "dose": drug_names[odoo][1]},
                                     "requestedDate": f"{{{{today-{c + 3}}}}}T08:00:00",
                                     "stopDate": f"{{{{today-{c}}}}}T20:00:00", "creatorUser": prescriber,
                                     "voided": False}
                                    for i, (patient, odoo, quantity) in enumerate(lines)]})
    # Hearing aids and their batteries sold to an outpatient today, for the product sales.
    sale_patient = patients[2]
    for n, (name, price, quantity, paid) in enumerate([("Сонсголын аппарат Signia Pure", 1250000.0, 1, "PAID"),
                                                       ("Сонсголын аппаратын батерей №10", 5000.0, 6, "UNPAID")]):
        payment_order_details.append({"id": f"od-sale-{n + 1:03d}", "dateCreated": f"{{{{today}}}}T{11 + n:02d}:20:00",
                                      "serviceName": name, "service": {"name": name, "baseType": "OUTPATIENT"},
                                      "patientId": sale_patient["id"], "quantity": quantity, "unitPrice": price,
                                      "totalAmount": price * quantity, "paymentStatus": paid, "orderDetailStatus": "COMPLETE",
                                      "serviceBaseType": "OUTPATIENT", "appointmentService": {"productType": "product"},
                                      "voided": False})
    # The pharmacy's prescriptions of today and yesterday: a doctor's for six patients, one to
    # four drug lines each (the drugs as ERP product ids), one of them cancelled.
    frequencies = ["BID", "TID", "QD", "Q8H"]
    prescriptions = []
    for i, patient in enumerate(patients[:6]):
        day = "{{today-1}}" if i == 5 else "{{today}}"
        rx_id = f"rx-{i + 1:03d}"
        lines = [{"id": f"{rx_id}-{k + 1}", "prescriptionId": rx_id, "odooId": drug["id"], "dose": drug["dose"],
                  "frequency": frequencies[(i + k) % 4], "duration": str(3 + k * 2), "quantity": float(6 + 2 * k),
                  "requestedDate": f"{day}T09:00:00", "stopDate": f"{day}T20:00:00", "patientId": patient["id"],
                  "status": "ACTIVE", "voided": False, "creatorUser": {"fullName": by_id["pr-1"]["fullName"]}}
                 for k, drug in enumerate((erp["product.template"] * 2)[i % 3:i % 3 + 1 + i % 4])]
        prescriptions.append({"id": rx_id, "dateCreated": f"{day}T{9 + i:02d}:{(13 * i) % 60:02d}:00", "voided": False,
                              "status": "cancelled" if i == 3 else "sent", "prescriptionType": "PRESCRIPTION",
                              "patientId": patient["id"], "practitionerId": "pr-1", "patient": brief(patient),
                              "practitioner": {"id": "pr-1", "fullName": by_id["pr-1"]["fullName"],
                                               "name": by_id["pr-1"]["name"]},
                              "details": lines})
    # The ward's admission queue: requests in every status, the newest first once searched.
    admission_queues = []
    # Priorities as the request form stores them (one written in lower case, as older requests are).
    queue_statuses = [("REQUESTED", "URGENT"), ("REQUESTED", "routine"), ("APPROVED", "ROUTINE"), ("CANCELLED", "ASAP"),
                      ("COMPLETED", "ROUTINE")]
    for i, (patient, (status, priority)) in enumerate(zip(patients[10:15], queue_statuses)):
        ward = wards[i % len(wards)]
        entry = {"id": f"aq-{i + 1:03d}", "patientId": patient["id"], "patient": brief(patient), "status": status,
                 "priority": priority, "baseType": "IPD", "type": "IPD", "requestedBy": doctor["id"],
                 "requested": {"id": doctor["id"], "fullName": doctor["fullName"]},
                 "locationId": ward["id"], "location": {"id": ward["id"], "name": ward["name"]},
                 "organization": {"id": DEPARTMENTS[0]["id"], "name": DEPARTMENTS[0]["name"]},
                 "note": "Хэвтэн эмчлүүлэх", "primaryDiagnosisIcd10": "J18.9",
                 "admissionDate": f"{{{{today+1}}}}T{9 + i:02d}:00:00",
                 "dateCreated": f"{{{{today}}}}T{8 + i:02d}:30:00", "voided": False}
        if status == "CANCELLED":
            entry["cancelledReason"] = "Өвчтөн татгалзсан"
        admission_queues.append(entry)
    # The admitted stays' care-plan tasks: two of today and one of tomorrow for each.
    careplan_tasks = []
    nursing_services = [("svc-bp", "Даралт хэмжих"), ("svc-inj", "Тариа хийх"), ("svc-drs", "Боолт солих")]
    for number, admission in enumerate(a for a in admissions if a["status"] == "ADMITTED"):
        for slot, (day, hour) in enumerate([("today", 10), ("today", 16), ("today+1", 10)]):
            sid, sname = nursing_services[(number + slot) % len(nursing_services)]
            careplan_tasks.append({"id": f"cpt-{number + 1:02d}{slot + 1}", "activityId": f"cpa-{number + 1:02d}",
                                   "patientId": admission["patientId"], "taskType": "NURSING",
                                   "scheduledDate": f"{{{{{day}}}}}T{hour:02d}:00:00", "status": "PLANNED",
                                   "note": "Өдрийн сувилгаа", "serviceId": sid, "service": {"id": sid, "name": sname},
                                   "dateCreated": "{{today}}T07:30:00", "voided": False})
    # The wards' rooms as location services (the bed-day service and the ward's speciality) and
    # their beds: the first bed of each room free, the second taken.
    services.append({"id": "svc-ipd-bed", "code": "SVC-IPD-BED", "name": "Хэвтэн эмчлүүлэх ор хоног",
                     "baseType": "INPATIENT", "price": 45000, "emd": False, "status": "ACTIVE", "voided": False,
                     "practitioners": [], "specialities": [speciality_by_id["discipline-int"]]})
    location_services, beds, rooms = [], [], []
    bed_tags = [{"id": f"tag-{i + 1}", "name": name, "voided": False} for i, name in enumerate(["VIP", "Тусгаарлах", "Хүүхэд"])]
    # Room 402 of the surgical ward has no free bed.
    for ward, room_number in ((wards[0], 301), (wards[0], 302), (wards[1], 401), (wards[1], 402)):
        room = {"id": f"loc-room-{room_number}", "name": f"Өрөө {room_number}", "type": "ROOM", "baseType": "IPD",
                "parentId": ward["id"], "voided": False,
                "parentLocation": {"id": ward["id"], "name": ward["name"], "voided": False}}
        rooms.append(room)
        location_services.append({"id": f"ls-{room_number}", "locationId": room["id"], "serviceId": "svc-ipd-bed",
                                  "specialityId": "discipline-int", "location": room,
                                  "service": {"id": "svc-ipd-bed", "name": "Хэвтэн эмчлүүлэх ор хоног"},
                                  "voided": False})
        for k, status in enumerate(("OCCUPIED", "OCCUPIED") if room_number == 402 else ("AVAILABLE", "OCCUPIED")):
            beds.append({"id": f"bed-{room_number}-{k + 1}", "code": f"{room_number}-{k + 1}", "locationId": room["id"],
                         "wardId": ward["id"], "status": status, "baseType": "IPD",
                         "bedType": {"id": f"bt-{k + 1}", "voided": False, "name": bed_types[k]}, "voided": False,
                         "locationRow": 1, "locationColumn": k + 1})
    # The bed board's other statuses, on the second row of the first ward's rooms, and a tag on a few beds.
    for room_number, column, status in ((301, 1, "MAINTENANCE"), (301, 2, "CLEANING"), (302, 1, "RESERVED"), (302, 3, "AVAILABLE")):
        code = f"{room_number}-{len([b for b in beds if b['code'].startswith(str(room_number))]) + 1}"
        beds.append({"id": f"bed-{code}", "code": code, "locationId": f"loc-room-{room_number}", "wardId": wards[0]["id"],
                     "status": status, "baseType": "IPD", "bedType": {"id": "bt-1", "voided": False, "name": bed_types[0]},
                     "voided": False, "locationRow": 2, "locationColumn": column})
    # The occupied beds' patients: the first admitted stays.
    by_patient = {p["id"]: p for p in patients}
    for bed, admission in zip([b for b in beds if b["status"] == "OCCUPIED"], admissions):
        patient = brief(by_patient[admission["patientId"]])
        bed["patientId"] = patient["id"]
        bed["patient"] = patient
        bed["bedPatient"] = {"id": f"bp-{bed['id']}", "admissionId": admission["id"], "patientId": patient["id"],
                             "patient": patient, "bedId": bed["id"], "status": "OCCUPIED", "voided": False}
    # What the inpatient details screen shows of each stay: its room in the stay's ward, the record
    # number, the days so far, the planned discharge and the request it was admitted from; the
    # nursing forms' header shows the ward and the patient's age.
    for i, admission in enumerate(admissions):
        room = [r for r in rooms if r["parentId"] == admission["wardId"]][i % 2]
        # The bed as the diet advice form reads it: its type's shown name, its ward and room.
        admission["bed"] = admission["bed"] | {
            "bedType": admission["bed"]["bedType"] | {"displayName": admission["bed"]["bedType"]["name"]},
            "ward": dict(admission["ward"]), "room": {"id": room["id"], "name": room["name"]}}
        admission.update({"locationId": room["id"], "location": {"id": room["id"], "name": room["name"],
                                                                 "parentId": room["parentId"], "voided": False,
                                                                 "parentLocation": room["parentLocation"]},
                          "patient": admission["patient"] | {"ageDuration": by_patient[admission["patientId"]]["ageDuration"]},
                          "emrNo": f"EMR-26{i + 1:04d}", "dayOfStay": i % 3 + 1, "admittingPractitionerId": doctor["id"],
                          # The room the patient came from, with its department (no id key: the
                          # sample's rooms name no department the join could give).
                          "fromLocation": {"id": ("loc-opd-1", "loc-opd-2")[i % 2], "voided": False,
                                           "name": ("Дотрын кабинет 101", "Чих хамар хоолойн кабинет 104")[i % 2],
                                           "organization": {"id": "dep-opd", "name": "Амбулатори"}},
                          "dischargeDate": "{{today}}T12:00:00" if admission["status"] == "DISCHARGED" else f"{{{{today+{7 - i % 3}}}}}T00:00:00",
                          "admissionQueue": {"id": f"aq-stay-{i + 1}", "priority": ("ROUTINE", "URGENT")[i % 2],
                                             "primaryDiagnosisIcd10": ("J18.9", "J18.9", "I10")[i % 3],
                                             "note": ("Хүчилтөрөгч өгөх", "", "Даралт өдөрт 3 удаа хэмжих", "Хоолны дэглэм 9",
                                                      "", "Гэрийн эмчилгээнд")[i],
                                             "voided": False}})
    for bed, tag in ((beds[0], bed_tags[0]), (beds[3], bed_tags[1])):
        bed["bedTagId"] = tag["id"]
        bed["bedTag"] = tag
    # Bookings of the first ward's beds over the coming weeks (one began two days ago).
    bed_assignments = []
    for i, (bed_id, start, days, status) in enumerate((("bed-301-1", -2, 4, "OCCUPIED"), ("bed-301-1", 5, 3, "PENDING"),
                                                       ("bed-302-1", 1, 6, "PENDING"), ("bed-302-4", 9, 4, "PENDING"),
                                                       ("bed-301-4", 12, 2, "CANCELLED"))):
        patient = patients[40 + i]
        bed_assignments.append({"id": f"bpa-{i + 1}", "bedId": bed_id, "patientId": patient["id"], "patient": brief(patient),
                                "startDatetime": f"{{{{today{start:+d}}}}}T10:00:00",
                                "endDateTime": f"{{{{today{start + days:+d}}}}}T10:00:00", "status": status, "voided": False})
    # The first patient lies in a bed of the transfusion ward now (the bed's position: bed 4301 of
    # location 9301), so that an adverse reaction registered for the patient finds the bed.
    bed_assignments.append({"id": "bpa-6", "bedId": "4301", "patientId": patients[0]["id"], "patient": brief(patients[0]),
                            "startDatetime": "{{today-1}}T09:00:00", "endDateTime": "{{today+4}}T09:00:00",
                            "status": "OCCUPIED", "voided": False})
    bed_location_maps = [{"id": "blm-1", "locationId": 9301, "bedId": 4301, "row": 1, "column": 1, "voided": False}]
    # Transfer requests of the admitted patients: ward transfers in each status (two into the
    # surgical ward, whose room 402 is full, one into intensive care) and changes of doctor.
    transfer_requests = []
    from_room = {"id": "loc-room-301", "name": "Өрөө 301", "parentId": wards[0]["id"],
                 "parentLocation": {"id": wards[0]["id"], "name": wards[0]["name"]}}
    transfers = [("REQUESTED", "LOCATION", "IPD", wards[1], "Мэс заслын хагалгаа шаардлагатай"),
                 ("APPROVED", "LOCATION", "IPD", wards[1], "Хагалгааны дараах хяналт"),
                 ("COMPLETED", "LOCATION", "IPD", wards[0], "Эмчилгээ үргэлжлүүлэх"),
                 ("REQUESTED", "LOCATION", "ICU", wards[1], "Эрчимт эмчилгээ шаардлагатай"),
                 ("REQUESTED", "PRACTITIONER", "IPD", None, "Эмчийн ээлж солигдсон"),
                 ("APPROVED", "PRACTITIONER", "IPD", None, "Өвчтөний хүсэлтээр")]
    for i, (status, kind, base, ward, reason) in enumerate(transfers):
        admission = admissions[i]
        entry = {"id": f"tr-{i + 1:03d}", "patientId": admission["patientId"], "patient": admission["patient"],
                 "admissionId": admission["id"], "transferType": kind, "status": status, "fromBaseType": "IPD",
                 "toBaseType": base, "reason": reason, "priority": "ROUTINE", "requestedBy": doctor["id"],
                 "fromLocationId": from_room["id"], "fromLocation": from_room,
                 "creatorUser": {"id": doctor["id"], "fullName": doctor["fullName"]},
                 "transferDateTime": f"{{{{today}}}}T{9 + i:02d}:10:00",
                 "dateCreated": f"{{{{today}}}}T{9 + i:02d}:00:00", "voided": False}
        if ward:
            entry.update({"toLocationId": ward["id"], "toLocation": {"id": ward["id"], "name": ward["name"]}})
        else:
            entry.update({"fromPractitionerId": doctor["id"],
                          "fromPractitioner": {"id": doctor["id"], "fullName": doctor["fullName"]}})
        transfer_requests.append(entry)
    # The blood bank's donor register: twenty donors (more than one page of the list), each a patient.
    donor_statuses = ["REGISTERED", "EXAMINED", "DONATED"]
    # Donor, examination and donation ids are numbers' texts: donations refer to them by integers.
    blood_donors = [{"id": f"{3001 + i}", "patientId": patient["id"], "donorStatus": donor_statuses[i % 3],
                     "dateCreated": f"{{{{today-{40 - 2 * i}}}}}T{9 + i % 8:02d}:15:00", "voided": False}
                    for i, patient in enumerate(patients[20:40])]
    # The outpatient department's duty roster: two weeks around today (so the current week is
    # always whole), the nurse on nights, the two doctors on day shifts of twelve and eight and a
    # half hours; each shift carries its type as the server nests it, and its break inside it.
    duty_types = [{"id": "dt-day", "name": "Өдрийн ээлж", "description": "08:00-20:00", "voided": False},
                  {"id": "dt-short", "name": "Богино ээлж", "description": "08:00-16:30", "voided": False},
                  {"id": "dt-night", "name": "Шөнийн ээлж", "description": "20:00-08:00", "voided": False}]
    duty_type_by_id = {t["id"]: t for t in duty_types}
    duty_rosters = []

    def add_shift(practitioner_id, day, start, end, end_day, type_id, overtime):
        def at(d, clock):
            return f"{{{{today{d:+d}}}}}T{clock}:00" if d else f"{{{{today}}}}T{clock}:00"
        duty_rosters.append({"id": f"duty-{len(duty_rosters) + 1:03d}", "practitionerId": practitioner_id,
                             "organizationId": "dep-opd", "startTime": at(day, start), "endTime": at(end_day, end),
                             "dutyTypeId": type_id, "dutyType": duty_type_by_id[type_id], "status": "ASSIGNED",
                             "acceptOverTime": overtime,
                             "breakTime": at(day, "12:30") if start < "12:00" else at(day + 1, "00:30"),
                             "dateCreated": "{{today-14}}T09:00:00", "voided": False})

    for day in range(-6, 7):
        add_shift("pr-3", day, "20:00", "08:00", day + 1, "dt-night", day % 3 == 0)
        if day % 2 == 0:
            add_shift("pr-1", day, "08:00", "20:00", day, "dt-day", False)
        else:
            add_shift("pr-2", day, "08:00", "16:30", day, "dt-short", False)
    # Overtime of today and yesterday beside the roster: the nurse after her night shifts, the
    # doctors after their day shifts, each with its reason.
    nursing_overtimes = []
    for i, (practitioner_id, department_id, day, start, end, reason) in enumerate([
            ("pr-3", "dep-opd", 0, "08:00", "10:30", "Ээлж хүлээлцэх"),
            ("pr-1", "dep-opd", 0, "20:00", "22:00", "Яаралтай өвчтөн"),
            ("pr-2", "dep-opd", 0, "16:30", "19:00", "Хагалгааны дараах хяналт"),
            ("pr-3", "dep-ipd", 0, "12:00", "14:00", "Сургалт"),
            ("pr-2", "dep-opd", -1, "16:30", "18:30", "Үзлэгийн дараалал")]):
        stamp = "{{today}}" if day == 0 else f"{{{{today{day:+d}}}}}"
        nursing_overtimes.append({"id": f"ot-{i + 1:03d}", "practitionerId": practitioner_id,
                                  "organizationId": department_id, "description": reason,
                                  "startTime": f"{stamp}T{start}:00", "endTime": f"{stamp}T{end}:00",
                                  "dateCreated": f"{stamp}T{end}:05", "voided": False})
    # Examinations of two examined donors (ready for their donation), of a donor who donated, and
    # one cancelled; the bag register; the donation of the donor who donated.
    def examination(id_, donor, visit, hb, temp, weight, bp, day, hour, **more):
        return {"id": id_, "voided": False, "bloodDonorId": donor, "visitType": visit, "hemoglobin": hb,
                "bodyTemperature": temp, "weight": weight, "bpMax": bp[0], "bpMin": bp[1],
                "donationQty": 450, "units": "ml", **more, "dateCreated": f"{{{{today-{day}}}}}T{hour}:00"}
    blood_donor_examinations = [
        examination("5001", "3002", "FIRST", "14.2", 36.6, 68.5, (118, 76), 2, "09:30", doctorSign="Сарнай",
                    nurseSign="Оюун", note=""),
        examination("5002", "3005", "REPEAT", "13.8", 36.7, 74, (124, 80), 1, "10:10"),
        examination("5003", "3003", "FIRST", "15.1", 36.5, 81, (121, 79), 5, "11:00"),
        examination("5004", "3008", "FIRST", "11.2", 37.9, 52, (100, 60), 3, "12:20", cancelReason="Low haemoglobin",
                    status="CANCELLED")]
    blood_bags = [{"id": str(i), "voided": False, "code": f"BB{240100 + i:06d}", "volume": 450 if i % 3 else 350,
                   "type": ["SINGLE", "DOUBLE", "TRIPLE"][i % 3], "status": "USED" if i == 1 else "AVAILABLE",
                   "description": ""} for i in range(1, 13)]
    blood_donations = [{"id": "7001", "voided": False, "bloodDonorId": 3003, "donationStatus": "REGISTERED", "bagId": 1,
                        "segmentNo": 11, "phlebotomy": "left", "storage": "Refrigerator 2",
                        "expiryDate": "{{today+30}} 10:00", "details": "", "barCode": "BB240101",
                        "bloodExaminationId": 5003, "dateCreated": "{{today-5}}T11:40:00"}]
    # The emergency department: two open cases (one at level III, one at level II) and one
    # discharged, each with its TEW assessments as the score card saves them, newest last.
    er_room = {"id": "loc-er-1", "name": "Яаралтай тусламжийн 1-р өрөө", "type": "ROOM"}

    def assessment(case_id, n, day, clock, mobility, rr, hr, temp, avpu, sbp, spo2, points):
        return {"id": f"{case_id}-t{n}", "voided": False, "emergencyCaseId": case_id, "ageGroup": "Older than 12 age",
                "mobility": mobility, "respiratoryRate": rr, "hearthRate": hr, "bodyTemperature": temp,
                "responsivenessAVPU": avpu, "trauma": "No", "sbp": sbp, "spo2": spo2, "fio2": "~21%",
                "totalScore": points, "overDued": False, "dateCreated": f"{{{{today{day}}}}}T{clock}:00"}

    emergency_cases, emergency_triage_queues, emergency_tickets = [], [], []
    er_speciality = SPECIALITIES[0]
    for n, (patient, status, day, clock) in enumerate(((patients[44], "ARRIVED", "", "08:20"),
                                                       (patients[45], "ARRIVED", "", "09:05"),
                                                       (patients[46], "DISCHARGED", "-1", "14:40"),
                                                       (patients[47], "TRANSFERRED", "-2", "11:15")), start=1):
        case_id, visit_id, ticket_id = f"er-case-{n}", f"vis-er-{n}", f"que-er-{n}"
        when = f"{{{{today{day}}}}}T{clock}:00"
        # Each stay has its emergency visit and its queue ticket.
        visits.append({"id": visit_id, "patientId": patient["id"], "patient": brief(patient), "practitionerId": "pr-1",
                       "practitioner": {"id": "pr-1", "fullName": practitioners[0]["fullName"]},
                       "specialityId": er_speciality["id"], "speciality": er_speciality, "locationId": er_room["id"],
                       "status": "IN_PROGRESS" if status == "ARRIVED" else "COMPLETE", "type": "ER",
                       "visitDate": when, "startDate": when, "dateCreated": when, "emd": False, "duration": 0,
                       "voided": False})
        emergency_tickets.append({"id": ticket_id, "visitId": visit_id, "patientId": patient["id"], "patient": brief(patient),
                                  "practitionerId": "pr-1", "priority": 1, "status": "IN_PROGRESS", "checkInAt": when,
                                  "emd": False, "specialityId": er_speciality["id"], "speciality": er_speciality,
                                  "dateCreated": when, "voided": False})
        emergency_cases.append({"id": case_id, "voided": False, "patientId": patient["id"], "patient": patient,
                                "visitId": visit_id, "queueEntryId": ticket_id, "specialityId": er_speciality["id"],
                                "locationId": er_room["id"], "location": er_room, "status": status,
                                "arrivalTime": when, "dateCreated": when})
    # The chest X-ray of the first stay.
    radiology_orders.append({"id": "rad-er-1", "patientId": patients[44]["id"], "patient": brief(patients[44]),
                             "visitId": "vis-er-1", "service": {"id": "svc-xray", "name": "Цээжний рентген"},
                             "creatorUserId": "pr-1", "status": "BOOKED", "priority": "S", "dateCreated": "{{today}}T08:40:00"})
    emergency_triage_queues += [
        assessment("er-case-1", 1, "", "08:30", "Walking", "21 - 29", "111 - 129", "38.1", "Alert", "101 - 199", "92", 5),
        assessment("er-case-1", 2, "", "09:30", "Walking", "15 - 20", "101 - 110", "37.6", "Alert", "101 - 199", "94", 3),
        assessment("er-case-1", 3, "", "10:30", "Walking", "9 - 14", "51 - 100", "37.0", "Alert", "101 - 199", "97", 0),
        assessment("er-case-2", 1, "", "09:15", "With help", "more than 29", "more than 129", "39.2", "Reacts to voice",
                   "81-100", "88", 11),
        assessment("er-case-3", 1, "-1", "14:50", "Walking", "15 - 20", "101 - 110", "36.9", "Alert", "101 - 199", "96", 2),
        assessment("er-case-3", 2, "-1", "16:10", "Walking", "9 - 14", "51 - 100", "36.7", "Alert", "101 - 199", "98", 0)]
    # The department's two rooms with their beds, as the dashboard counts them: the resuscitation
    # room's first bed taken by the first stay, one free and one added for the day; the observation
    # room's beds free and being cleaned.
    er_rooms = [er_room | {"baseType": "EMERGENCY", "departmentId": "dep-er", "voided": False},
                {"id": "loc-er-2", "name": "Яаралтай тусламжийн ажиглалтын өрөө", "type": "ROOM", "baseType": "EMERGENCY",
                 "departmentId": "dep-er", "voided": False}]
    rooms.extend(er_rooms)
    for room, statuses in ((er_rooms[0], ("OCCUPIED", "AVAILABLE", "TEMPORARY")), (er_rooms[1], ("AVAILABLE", "CLEANING"))):
        for k, status in enumerate(statuses):
            bed = {"id": f"bed-{room['id']}-{k + 1}", "code": f"ЯТ-{room['id'][-1]}{k + 1}", "locationId": room["id"],
                   "status": status, "baseType": "EMERGENCY", "bedType": {"id": "bt-1", "voided": False, "name": bed_types[0]},
                   "voided": False, "locationRow": 1, "locationColumn": k + 1}
            if status == "OCCUPIED":
                bed["patientId"] = patients[44]["id"]
                bed["patient"] = brief(patients[44])
            beds.append(bed)
    # The intensive-care unit: two rooms of its ward with a taken and a free bed each, requests of
    # base type "ICU" in each status (the newest still waiting) and two stays in the taken beds.
    icu_ward = next(loc for loc in LOCATIONS if loc["id"] == "loc-icu-1")
    icu_beds = []
    for room_number in (201, 202):
        room = {"id": f"loc-room-{room_number}", "name": f"Эрчимт өрөө {room_number}", "type": "ROOM", "baseType": "ICU",
                "parentId": icu_ward["id"], "voided": False,
                "parentLocation": {"id": icu_ward["id"], "name": icu_ward["name"], "voided": False}}
        rooms.append(room)
        location_services.append({"id": f"ls-{room_number}", "locationId": room["id"], "serviceId": "svc-ipd-bed",
                                  "specialityId": "discipline-int", "location": room,
                                  "service": {"id": "svc-ipd-bed", "name": "Хэвтэн эмчлүүлэх ор хоног"}, "voided": False})
        for k, status in enumerate(("OCCUPIED", "AVAILABLE")):
            bed = {"id": f"bed-{room_number}-{k + 1}", "code": f"ЭЭ-{room_number}-{k + 1}", "locationId": room["id"],
                   "wardId": icu_ward["id"], "status": status, "baseType": "ICU",
                   "bedType": {"id": "bt-2", "voided": False, "name": bed_types[1]}, "voided": False,
                   "locationRow": 1, "locationColumn": k + 1}
            beds.append(bed)
            icu_beds.append((room, bed))
    icu_requests = [("REQUESTED", "EMERGENCY", "Амьсгалын дутагдал"), ("REQUESTED", "EMERGENCY", "Шок"),
                    ("COMPLETED", "EMERGENCY", "Зүрхний шигдээс"), ("CANCELLED", "URGENT", "Өвчтөн татгалзсан")]
    for i, (patient, (status, priority, note)) in enumerate(zip(patients[34:38], icu_requests)):
        entry = {"id": f"aq-icu-{i + 1}", "patientId": patient["id"], "patient": brief(patient), "status": status,
                 "priority": priority, "baseType": "ICU", "type": "ICU", "requestedBy": doctor["id"],
                 "requested": {"id": doctor["id"], "fullName": doctor["fullName"]},
                 "locationId": icu_ward["id"], "location": {"id": icu_ward["id"], "name": icu_ward["name"]},
                 "organizationId": DEPARTMENTS[1]["id"], "organization": {"id": DEPARTMENTS[1]["id"], "name": DEPARTMENTS[1]["name"]},
                 "fromLocationId": "loc-ward-1", "fromLocation": {"id": "loc-ward-1", "name": "Дотрын тасаг, 3-р давхар"},
                 "note": note, "primaryDiagnosisIcd10": ("J18.9", "I10")[i % 2],
                 "requestedDate": f"{{{{today}}}}T{10 - i:02d}:00:00",
                 "dateCreated": f"{{{{today}}}}T{10 - i:02d}:00:00", "voided": False}
        if status == "CANCELLED":
            entry["cancelledReason"] = note
        admission_queues.append(entry)
    for i, patient in enumerate(patients[38:40]):
        room, bed = icu_beds[2 * i]
        vid = f"vis-icu-{i + 1}"
        when = f"{{{{today-{i}}}}}T06:{30 + i:02d}:00"
        visits.append({"id": vid, "patientId": patient["id"], "patient": brief(patient), "practitionerId": doctor["id"],
                       "practitioner": {"id": doctor["id"], "fullName": doctor["fullName"]},
                       "specialityId": "discipline-int", "speciality": speciality_by_id["discipline-int"],
                       "locationId": room["id"], "status": "IN_PROGRESS", "type": "ICU", "visitDate": when,
                       "startDate": when, "dateCreated": when, "emd": False, "duration": 0, "voided": False})
        admission = {"id": f"adm-icu-{i + 1}", "visitId": vid, "patientId": patient["id"],
                     "patient": brief(patient) | {"bloodGroup": ("A_POSITIVE", "O_NEGATIVE")[i]},
                     "practitionerId": doctor["id"], "practitioner": {"id": doctor["id"], "fullName": doctor["fullName"]},
                     "admissionDate": when, "status": "ADMITTED", "baseType": "ICU",
                     "wardId": icu_ward["id"], "ward": {"id": icu_ward["id"], "name": icu_ward["name"]},
                     "specialityId": "discipline-int", "locationId": room["id"],
                     "location": {"id": room["id"], "name": room["name"], "parentId": icu_ward["id"], "voided": False,
                                  "parentLocation": room["parentLocation"]},
                     "bedId": bed["id"], "bed": {"id": bed["id"], "voided": False, "code": bed["code"], "bedType": bed["bedType"]},
                     "emrNo": f"EMR-26{91 + i:04d}", "dayOfStay": i + 1, "admittingPractitionerId": doctor["id"],
                     "admissionQueue": {"id": f"aq-icu-stay-{i + 1}", "priority": "EMERGENCY",
                                        "primaryDiagnosisIcd10": ("J18.9", "I10")[i], "voided": False},
                     "dateCreated": when, "voided": False}
        admissions.append(admission)
        bed["patientId"] = patient["id"]
        bed["patient"] = brief(patient)
        bed["bedPatient"] = {"id": f"bp-{bed['id']}", "admissionId": admission["id"], "patientId": patient["id"],
                             "patient": brief(patient), "bedId": bed["id"], "status": "OCCUPIED", "voided": False}
    # The second stay's consultation asked of the ear, nose and throat doctor, still waiting.
    queue.append({"id": "que-er-ent-1", "visitId": "vis-er-2", "patientId": patients[45]["id"], "patient": brief(patients[45]),
                  "practitionerId": "pr-2", "practitioner": {"id": "pr-2", "fullName": practitioners[1]["fullName"]},
                  "specialityId": "discipline-ent", "speciality": speciality_by_id["discipline-ent"], "priority": 2,
                  "status": "WAITING", "checkInAt": "{{today}}T09:40:00",
                  "service": {"id": "svc-opd-ent", "name": "Чих хамар хоолойн эмчийн үзлэг"}, "dateCreated": "{{today}}T09:40:00"})
    # The server sends an open case with its latest assessment.
    for case in emergency_cases:
        latest = [q for q in emergency_triage_queues if q["emergencyCaseId"] == case["id"]]
        if latest and case["status"] == "ARRIVED":
            case["emergencyTriage"] = latest[-1]
    # Blood orders of the wards, more than one page of the list, in every status the server sets;
    # the department is the ordering organisation's id.
    order_statuses = ["ORDERED", "SENT_TOLAB", "MATCHED", "IN_MATCHED", "DELIVERED", "TRANSFUSED", "RETURNED", "CANCELLED"]
    blood_orders = []
    for i, patient in enumerate(patients[5:19]):
        status = order_statuses[i % len(order_statuses)]
        blood_orders.append({"id": f"{9001 + i}", "voided": False, "orderDate": f"{{{{today-{14 - i}}}}}T{8 + i % 9:02d}:20:00",
                             "patientId": patient["id"], "department": ["dep-ipd", "dep-er", "dep-opd"][i % 3],
                             "hospital": "Төв эмнэлэг", "emrNo": f"EMR-{4100 + i}", "weight": str([450, 350, 250][i % 3]),
                             "diagnosisCode": ["D50.0", "D62", "O72.1", "S36.1"][i % 4],
                             "requiredOn": f"{{{{today-{13 - i}}}}}T10:00:00", "practitionerId": ["pr-1", "pr-2"][i % 2],
                             "status": status, "cancelReason": "Захиалга давхардсан" if status == "CANCELLED" else None,
                             "dateCreated": f"{{{{today-{14 - i}}}}}T{8 + i % 9:02d}:20:00"})
    # Transfusion adverse reactions: one observed before, after and during, one without the third.
    def observation(time, pulse, rr, bp, temp, rigor=0, chills=0, myalgia=0, urticaria=0, other=0):
        return {"observationTime": time, "pulse": pulse, "respiratoryRate": rr, "bodyTemperature": temp, "rigor": rigor,
                "chills": chills, "myalgia": myalgia, "urticaria": urticaria, "otherObservation": other, "bloodPressure": bp}
    blood_adverses = [
        {"id": "7001", "voided": False, "dateCreated": "{{today-2}}T15:10:00", "patientId": patients[5]["id"],
         "transfusionDate": "{{today-2}}T00:00:00", "status": "MODERATE", "practitionerId": "pr-1", "organizationId": None,
         "locationId": "9301", "bedId": "4301", "procedurName": "Улаан эсийн сэлбэлт",
         "detail": [observation("PRE", 78, 16, 120, 36), observation("POST", 104, 22, 100, 38, rigor=1, chills=1),
                    observation("DURING", 96, 20, 110, 37, chills=1)]},
        {"id": "7002", "voided": False, "dateCreated": "{{today-1}}T11:40:00", "patientId": patients[6]["id"],
         "transfusionDate": "{{today-1}}T00:00:00", "status": "SEVERE", "practitionerId": "pr-2", "organizationId": None,
         "locationId": "9301", "bedId": "4301", "procedurName": "Сийвэнгийн сэлбэлт",
         "detail": [observation("PRE", 82, 18, 130, 36), observation("POST", 118, 26, 90, 39, rigor=1, urticaria=1)]},
    ]
    # Two orders the laboratory has cross-matched, one compatible and one not.
    for n, (patient, status) in enumerate(((patients[19], "COMPATIBLE"), (patients[20], "INCOMPATIBLE"))):
        blood_orders.append({"id": f"{9015 + n}", "voided": False, "orderDate": f"{{{{today-{1 - n}}}}}T09:10:00",
                             "patientId": patient["id"], "department": "dep-ipd", "hospital": "Төв эмнэлэг",
                             "emrNo": f"EMR-{4120 + n}", "weight": "350", "diagnosisCode": "D62",
                             "requiredOn": f"{{{{today+{n}}}}}T10:00:00", "practitionerId": "pr-1", "status": status,
                             "cancelReason": None, "dateCreated": f"{{{{today-{1 - n}}}}}T09:10:00"})
    # The stock: units of the bank's own donations and two received on a request, more than one
    # page of sixteen; most in stock, the others discarded, expired or being cross-matched.
    components = ["WHOLE_BLOOD", "RED_BLOOD_CELLS", "PLASMA", "PLATELETS"]
    groups = ["A_POSITIVE", "B_POSITIVE", "O_POSITIVE", "AB_POSITIVE", "O_NEGATIVE", "A_NEGATIVE"]
    stock_statuses = ["IN_STOCK"] * 5 + ["DISCARDED", "IN_STOCK", "EXPIRED", "IN_STOCK", "CROSS_MATCHING"]
    blood_stocks = []
    for i in range(20):
        component = components[i % 4]
        received = i in (18, 19)
        blood_stocks.append({
            "barCode": f"BS{250300 + i:06d}", "barCodeType": None, "componentType": component,
            "bloodGroup": groups[i % 6], "kellGroup": "KELL_POSITIVE" if i % 7 == 3 else "KELL_NEGATIVE",
            "takeBloodCode": f"TB-{1200 + i}", "sequence": i + 1, "volume": 250 if component == "PLASMA" else 450,
            "unit": "ml", "productionFacility": "Үндэсний цус судлалын төв" if received else "Цусны банк",
            "hoodCode": 1 + i % 3, "manufacturedDate": f"{{{{today-{10 + i}}}}}T09:30:00",
            "expiryDate": f"{{{{today+{25 - i}}}}}T09:30:00" if stock_statuses[i % 10] != "EXPIRED" else f"{{{{today-{1 + i % 3}}}}}T09:30:00",
            "isRecievedFromRequest": received, "addedFrom": "BLOOD_REQUEST" if received else "BLOOD_DONATION",
            "shipmentTemperature": 4 if received else None, "shipmentDate": "{{today-3}}T00:00:00" if received else None,
            "bloodOrderId": None, "bloodRequestId": "9102" if received else None, "status": stock_statuses[i % 10],
            "id": f"{8001 + i}", "manufacturedPersonName": ["Сарнай", "Оюун", "Болормаа"][i % 3],
            "storageTemperature": 22 if component == "PLATELETS" else 4})
    # Requests to other hospitals: two waiting, one whose units arrived, one for the reserve and a
    # cancelled one. The hospitals are joined in from their own list.
    blood_request_hospitals = [
        {"id": "org-1", "name": "Qorvane эмнэлэг", "voided": False},
        {"id": "org-nbtc", "name": "Үндэсний цус судлалын төв", "voided": False},
        {"id": "org-uhc", "name": "Улсын нэгдүгээр төв эмнэлэг", "voided": False}]

    def blood_request(id_, patient, status, to, volume, day, **more):
        return {"id": id_, "voided": False, "patientId": patient["id"] if patient else None, "status": status,
                "requiredDate": f"{{{{today+{day + 2}}}}}T10:00:00", "emrNo": None, "diagnosisCode": "D62" if patient else None,
                "bloodGroup": patient["bloodGroup"] if patient else "O_NEGATIVE", "orderedVolume": volume, "unit": "ml",
                "undeliveredVolume": 0, "bloodTransfusion": 0, "reaction": 0, "antiBody": 0,
                "orderedPractitionerId": "pr-1", "requestFromOrganization": "org-1", "requestToOrganization": to,
                "dateCreated": f"{{{{today-{day}}}}}T08:45:00", **more}
    blood_requests = [
        blood_request("9101", patients[40], "REQUESTED", "org-nbtc", 900, 1),
        blood_request("9102", patients[42], "IN_STOCK", "org-nbtc", 900, 3),
        blood_request("9103", None, "REQUESTED", "org-uhc", 1800, 2),
        blood_request("9104", patients[44], "CANCELLED", "org-uhc", 450, 6, bloodTransfusion=1)]
    # The operating theatre: three theatres and a dozen surgeries of today in every status, three of
    # them still waiting in the queue (one an emergency). Each planned one carries its patient's
    # visit, so the details' orders and record open on it.
    operation_theatres = [{"id": f"ot-{n}", "name": name, "status": status, "description": None, "voided": False,
                           "dateCreated": f"{{{{today-{30 * n}}}}}T09:00:00"}
                          for n, (name, status) in enumerate((("Мэс заслын 1-р өрөө", "READY_AVAILABLE"),
                                                               ("Мэс заслын 2-р өрөө", "OCCUPIED"),
                                                               ("Мэс заслын 3-р өрөө", "TURNOVER_CLEANING")), start=1)]
    surgical_ward = {"id": "loc-ward-2", "name": "Мэс заслын тасаг, 4-р давхар",
                     "parentLocation": {"id": "dep-ipd", "name": "Хэвтэн эмчлүүлэх тасаг"}}
    procedures = [("svc-appendectomy", "Мухар олгойн авах мэс засал", "47.09"),
                  ("svc-cholecystectomy", "Цөсний хүүдий авах мэс засал", "51.23"),
                  ("svc-hernia", "Ивэрхийн мэс засал", "53.00")]

    def surgery(n, patient, status, priority, hour=None, minute=0, duration=90, theatre=None, **times):
        sid, sname, icd9 = procedures[n % 3]
        visit = next((v for v in visits if v["patientId"] == patient["id"]), None)
        planned = {}
        if hour is not None:
            end_h, end_m = divmod(hour * 60 + minute + duration, 60)
            planned = {"plannedStartDateTime": f"{{{{today}}}}T{hour:02d}:{minute:02d}:00",
                       "plannedEndDateTime": f"{{{{today}}}}T{end_h:02d}:{end_m:02d}:00"}
        surgeon = practitioners[1]
        record = {"id": f"srg-{n:02d}", "voided": False, "status": status, **planned, "patient": patient,
                  "patientId": patient["id"], "service": {"id": sid, "name": sname}, "serviceId": sid,
                  "priority": priority, "durationMin": duration, "diagnosisIcd9Id": icd9, "diagnosisIcd10Id": "K35.8",
                  "mainPractitionerId": surgeon["id"], "mainPractitioner": surgeon,
                  "surgeons": [{"practitionerId": surgeon["id"]}], "assistantSurgeons": [], "anesthesiologists": [],
                  "surgeryNurses": [], "anesthesiaNurses": [], "otherPractitioners": [],
                  "notes": "Мэс заслын өмнөх бэлтгэл хийгдсэн" if n % 2 else None,
                  "visitId": visit["id"] if visit else None, "fromLocationId": surgical_ward["id"],
                  "fromLocation": surgical_ward, "dateCreated": "{{today-2}}T10:15:00"}
        if theatre:
            record["operationTheatreId"] = theatre["id"]
            record["operationTheatre"] = theatre
        for key, clock in times.items():
            record[key] = f"{{{{today}}}}T{clock}:00"
        return record

    ot1, ot2, ot3 = operation_theatres
    surgeries = [
        surgery(1, patients[20], "PLANNED", "ROUTINE", 9, 0, 90, ot1),
        surgery(2, patients[21], "PLANNED", "URGENT", 11, 30, 60, ot1),
        surgery(3, patients[26], "CONFIRMED", "ROUTINE", 10, 0, 90, ot2),
        surgery(4, patients[23], "CONFIRMED", "URGENT", 13, 0, 120, ot3),
        surgery(5, patients[24], "IN_PROGRESS", "EMERGENCY", 8, 0, 90, ot2,
                anesthesiaStartDateTime="08:05", actualStartDateTime="08:20"),
        surgery(6, patients[25], "SCHEDULED", "ROUTINE", 14, 0, 60, ot1),
        surgery(7, patients[22], "COMPLETED", "ROUTINE", 7, 30, 60, ot3, anesthesiaStartDateTime="07:30",
                actualStartDateTime="07:40", anesthesiaEndDateTime="08:35", actualEndDateTime="08:40"),
        surgery(8, patients[27], "CANCELLED", "ROUTINE", 15, 0, 60, ot3),
        surgery(9, patients[28], "PLANNED", "ROUTINE", 16, 0, 45, ot2),
        surgery(10, patients[29], "QUEUED", "EMERGENCY"),
        surgery(11, patients[30], "QUEUED", "ROUTINE"),
        surgery(12, patients[31], "QUEUED", "URGENT"),
    ]
    surgeries[7]["cancellationReason"] = "PATIENT_REFUSED"
    # The theatre dashboard's answers: the counts of the surgeries above, a week of daily counts,
    # the procedures performed and today's bookings of the surgeon and two nurses.
    by_status = {k: sum(1 for x in surgeries if x["status"] in states) for k, states in
                 (("queued", ("QUEUED",)), ("scheduled", ("SCHEDULED", "PLANNED", "CONFIRMED")),
                  ("inProgress", ("IN_PROGRESS",)), ("completed", ("COMPLETED",)))}
    booked = [x for x in surgeries if x.get("plannedStartDateTime") and x["status"] != "CANCELLED"]

    def bookings(rows):
        return [{"theatre": x["operationTheatre"], "surgery": {k: x[k] for k in (
            "id", "status", "plannedStartDateTime", "plannedEndDateTime", "priority")}} for x in rows]

    ot_dashboard = {
        "totals": {"total": len(surgeries), **by_status},
        "periods": {"data": [{"count": c, "periodStart": f"{{{{today-{6 - d}}}}}T00:00:00" if d < 6 else "{{today}}T00:00:00"}
                             for d, c in enumerate((4, 6, 3, 7, 5, 2, len(booked)))]},
        "procedures": {"data": [{"id": n + 1, "name": name, "icd9Code": icd9,
                                 "count": sum(1 for x in surgeries if x["serviceId"] == sid)}
                                for n, (sid, name, icd9) in enumerate(procedures)]},
        "doctors": {"data": [{"practitioner": practitioners[1], "operationTheatreSchedule": bookings(booked)}]},
        "nurses": {"data": [{"practitioner": practitioners[2], "operationTheatreSchedule": bookings(booked[0::2])},
                            {"practitioner": practitioners[3], "operationTheatreSchedule": bookings(booked[1::2])}]},
    }
    # The first admitted stay's orders for the nurse's tables, made after everything above: a
    # prescription of the stay's visit (the lines the product dispense lists), a radiology order
    # of the visit, and the ward's stock pickings of the visit in the ERP (the laboratory visit is
    # kept by hand in lab_visits.json). Its care plan is the first of the work list.
    stay = admissions[0]
    stay_lines = [{"id": f"rx-stay-{k + 1}", "prescriptionId": "rx-stay", "odooId": drug["id"], "dose": drug["dose"],
                   "frequency": "BID", "duration": "5", "quantity": float(4 + 2 * k), "requestedDate": "{{today}}T08:30:00",
                   "stopDate": "{{today+4}}T20:00:00", "patientId": stay["patientId"], "status": "ACTIVE", "voided": False}
                  for k, drug in enumerate(erp["product.template"][:2])]
    prescriptions.append({"id": "rx-stay", "dateCreated": "{{today}}T08:35:00", "voided": False, "status": "sent",
                          "prescriptionType": "PRESCRIPTION", "patientId": stay["patientId"], "visitId": stay["visitId"],
                          "admissionId": stay["id"], "practitionerId": "pr-1", "patient": stay["patient"],
                          "practitioner": {"id": "pr-1", "fullName": by_id["pr-1"]["fullName"], "name": by_id["pr-1"]["name"]},
                          "details": stay_lines})
    radiology_orders.append({"id": "rad-stay", "patientId": stay["patientId"], "visitId": stay["visitId"],
                             "patient": {"id": stay["patientId"], "fullName": stay["patient"]["fullName"]},
                             "service": {"id": "svc-xray", "name": ORDER_SERVICES[2][1]}, "creatorUserId": doctor["id"],
                             "creatorUser": {"id": doctor["id"], "fullName": doctor["fullName"]},
                             "status": "BOOKED", "priority": "R", "dateCreated": "{{today}}T09:05:00", "voided": False})
    erp["stock.picking"] = [
        {"id": 7101 + n, "name": f"WH/OUT/{7101 + n:05d}", "note": note, "state": state, "qor_visit_id": stay["visitId"],
         "date": f"{{{{today-{n}}}}} 02:{10 + n:02d}:00", "scheduled_date": f"{{{{today-{n}}}}} 02:{10 + n:02d}:00",
         "create_uid": [3, "Ц. Оюун"], "is_signed": True, "picking_type_id": [2, "Тасгийн эмийн олголт"]}
        for n, (note, state) in enumerate([("<p>Шөнийн тунд</p>", "done"), ("Өвдөлт намдаах", "assigned")])]
    files = {"practitioners": practitioners, "services": services, "appointment_slots": appointment_slots,
             "queue_rooms": queue_rooms, "patients": patients, "disciplines": disciplines, "locations": LOCATIONS + rooms + [TRANSFUSION_WARD],
             "departments": DEPARTMENTS, "insurance_agencies": AGENCIES, "appointments": appointments, "queue": queue,
             "visits": visits, "episodes": episodes, "diagnoses": diagnoses, "vital_signs": vitals, "orders": orders,
             "lab_results": lab_results, "notifications": notifications, "erp": erp, "admissions": admissions, "admission_queues": admission_queues,
             "location_services": location_services, "beds": beds, "bed_tags": bed_tags,
             "bed_assignments": bed_assignments, "transfer_requests": transfer_requests,
             "care_plans": care_plans, "radiology_orders": radiology_orders, "radiology_studies": radiology_studies,
             "radiology_reports": [], "radiology_services": radiology_services, 
             "lab_types": lab_types, "lab_samples": lab_samples, "lab_tubes": lab_tubes, "lab_units": lab_units,
             "lab_makers": lab_makers, "lab_equipments": lab_equipments,
             "lab_bacteria_classes": lab_bacteria_classes, "lab_bacteria": lab_bacteria,
             "lab_antibiotics": lab_antibiotics, "prescription_details": prescription_details,
             "product_usages": product_usages, "ebarimts": ebarimts, "payment_orders": payment_orders,
             "payment_order_details": payment_order_details, "invoices": paid_invoices,
             "refunds": refunds,
             "location_practitioners": location_practitioners, "order_collect_preview": order_collect_preview,
             "order_collections": order_collections, "service_supplies": service_supplies,
             "prescriptions": prescriptions, "careplan_tasks": careplan_tasks, "blood_donors": blood_donors,
             "blood_donor_examinations": blood_donor_examinations, "blood_bags": blood_bags,
             "blood_donations": blood_donations, "blood_orders": blood_orders, "duty_types": duty_types,
             "duty_rosters": duty_rosters, "nursing_tasks": [], "nursing_overtimes": nursing_overtimes,
             "emergency_cases": emergency_cases, "emergency_triage_queues": emergency_triage_queues,
             "emergency_tickets": emergency_tickets,
             "blood_stocks": blood_stocks, "blood_requests": blood_requests, "blood_adverses": blood_adverses,
             "bed_location_maps": bed_location_maps,
             "blood_request_hospitals": blood_request_hospitals,
             "operation_theatres": operation_theatres, "surgeries": surgeries, "ot_dashboard": ot_dashboard,
             "food_items": food_items, "food_categories": food_categories, "feeding_types": feeding_types,
             "food_calendar_items": food_calendar_items}
    # The preventive programmes: check-up packages of catalogue services, by type.
    service_package_types = [{"id": "spt-screening", "name": "Урьдчилан сэргийлэх үзлэг", "voided": False},
                             {"id": "spt-chronic", "name": "Архаг өвчний хяналт", "voided": False}]
    service_of = {sv["id"]: sv for sv in services}
    def package(pid, name, type_id, service_ids):
        return {"id": pid, "name": name, "typeId": type_id, "active": True, "voided": False,
                "type": next(t for t in service_package_types if t["id"] == type_id),
                "services": [{"id": i, "name": service_of[i]["name"], "voided": False} for i in service_ids],
                "startDate": "{{today-60}}T00:00:00", "endDate": "{{today+305}}T00:00:00"}
    service_packages = [package("spk-adult", "Насанд хүрэгчдийн урьдчилан сэргийлэх үзлэг", "spt-screening",
                                ["svc-opd-int", "svc-lab-cbc", "svc-lab-bio"]),
                        package("spk-ent", "Чих хамар хоолойн үзлэг", "spt-screening", ["svc-opd-ent"]),
                        package("spk-diabetes", "Чихрийн шижингийн хяналт", "spt-chronic", ["svc-opd-int", "svc-lab-bio"])]
    files["service_package_types"] = service_package_types
    files["service_packages"] = service_packages
    # Patients enrolled in the preventive programme today and yesterday: the programme's
    # dashboard counts the plans of its period.
    for n, (patient, pkg, day) in enumerate(zip(patients[6:10], [service_packages[0], service_packages[1],
                                                                 service_packages[0], service_packages[2]],
                                                [0, 0, 0, -1])):
        when = f"{{{{today{day:+d}}}}}T{9 + n:02d}:20:00" if day else f"{{{{today}}}}T{9 + n:02d}:20:00"
        care_plans.append({"id": f"ncp-prev-{n + 1:02d}", "episodeType": "PREVENTIVE", "status": "ACTIVE",
                           "title": pkg["name"], "packageId": pkg["id"], "patientId": patient["id"],
                           "patient": brief(patient), "practitionerId": doctor["id"], "creatorUserId": doctor["id"],
                           "startDate": when, "dateCreated": when, "voided": False})
    # Patients enrolled in the programmes: one preventive plan each, newest first, more than a page.
    plan_statuses = ["ACTIVE", "COMPLETED", "DRAFT", "ACTIVE", "ON_HOLD", "ACTIVE"]
    for n in range(18):
        who = patients[(n * 7 + 3) % len(patients)]
        plan_package = service_packages[n % len(service_packages)]
        by = practitioners[n % 2]
        care_plans.append({"id": f"pcp-{n + 1:03d}", "status": plan_statuses[n % len(plan_statuses)],
                           "dateCreated": f"{{{{today-{n}}}}}T{9 + n % 8:02d}:15:00", "title": plan_package["name"],
                           "episodeType": "PREVENTIVE", "baseType": "OUTPATIENT", "patientId": who["id"],
                           "patient": brief(who), "practitionerId": by["id"],
                           "practitioner": {"id": by["id"], "fullName": by["fullName"]},
                           "packageId": plan_package["id"], "servicePackage": plan_package,
                           "startDate": f"{{{{today-{n}}}}}T00:00:00", "activities": [], "voided": False})
    # A preventive check-up episode with two visits, one seen and one to come, and its states.
    checked = patients[40]
    checker = practitioners[0]
    checkup_visits = []
    for k, (day, status, service) in enumerate([(-7, "COMPLETE", "Насанд хүрэгчдийн урьдчилан сэргийлэх үзлэг"),
                                                (7, "SCHEDULED", "Дотрын эмчийн үзлэг")]):
        when = f"{{{{today{day:+d}}}}}T10:00:00"
        speciality = speciality_by_id.get(checker["specialityId"]) or SPECIALITIES[0]
        visits.append({"id": f"vis-prev-{k + 1}", "patientId": checked["id"], "patient": brief(checked),
                       "practitionerId": checker["id"], "practitioner": {"id": checker["id"], "fullName": checker["fullName"]},
                       "specialityId": speciality["id"], "speciality": speciality, "locationId": checker["locationId"],
                       "episodeId": "epi-prev-1", "status": status, "type": "OPD", "serviceName": service,
                       "visitDate": when, "startDate": when, "dateCreated": when, "emd": True, "duration": 0,
                       "voided": False})
        checkup_visits.append({"id": f"vis-prev-{k + 1}", "status": status, "visitDate": when})
    episodes.append({"id": "epi-prev-1", "patientId": checked["id"], "patient": brief(checked),
                     "title": "Урьдчилан сэргийлэх үзлэг", "status": "ACTIVE", "episodeType": "PREVENTIVE",
                     "dateCreated": "{{today-8}}T16:20:00",
                     "emd": True, "serviceNumber": "EMD-26-004120", "practitionerId": checker["id"],
                     "practitioner": {"id": checker["id"], "fullName": checker["fullName"]},
                     "plannedStartDate": "{{today-7}}T10:00:00", "plannedEndDate": "{{today+23}}T10:00:00",
                     "visits": checkup_visits,
                     "episodeStatuses": [{"id": "eps-prev-1", "status": "PLANNED", "practitionerId": checker["id"],
                                          "episodeId": "epi-prev-1", "dateCreated": "{{today-8}}T16:20:00", "voided": False},
                                         {"id": "eps-prev-2", "status": "ACTIVE", "practitionerId": checker["id"],
                                          "episodeId": "epi-prev-1", "dateCreated": "{{today-7}}T10:05:00", "voided": False}]})
    # Insured visits of the day and their sick-leave certificates, one in each state: a draft, one
    # confirmed by the doctor and one already sent to the insurance service.
    for appointment in (appointments[10], appointments[11]):
        appointment["emd"] = True
    sick_leave = []
    for n, (patient, state) in enumerate(zip(patients[:3], ["draft", "confirmed", "sent"])):
        visit = next(v for v in visits if v["patientId"] == patient["id"])
        code, _ = DIAGNOSES[n]
        record = {"id": f"eml-{n + 1:03d}", "visitId": visit["id"], "patientId": patient["id"], "patient": brief(patient),
                  "icdCode": code, "startDate": "{{today}}T00:00:00", "endDate": f"{{{{today+{n + 4}}}}}T00:00:00",
                  "treatedDays": n + 5, "generalDoctorId": doctor["id"], "generalDoctorName": doctor["fullName"],
                  "dateCreated": f"{{{{today}}}}T{10 + n:02d}:05:00", "sent": state == "sent", "voided": False}
        if state != "draft":
            record |= {"confirmDoctorId": doctor["id"], "confirmDoctorName": doctor["fullName"]}
        sick_leave.append(record)
    files["emd_lists"] = sick_leave
    # The diet kitchen's wards and rooms that a nutrition plan names, and the stored plans.
    files["diet_wards"] = [dict(id=f"dward-{i + 1}", name=n, **diet_stamp) for i, n in
                           enumerate(["Дотрын тасгийн хоолны цех", "Мэс заслын тасгийн хоолны цех", "Хүүхдийн тасгийн хоолны цех"])]
    files["diet_rooms"] = [dict(id=f"droom-{i + 1}", name=n, **diet_stamp) for i, n in
                           enumerate(["Хоолны өрөө 1", "Хоолны өрөө 2", "Тусгай хоолны өрөө"])]
    # The nutrition plans of three stays (two open, one discontinued by another dietitian), with the
    # patient, meal category, ward, room and bed the list shows, and one patient's dietary logs.
    categories_by_id = {c["id"]: c for c in food_categories}
    plans = []
    for i, (admission, category, status) in enumerate(zip(admissions[:3], ["fcat-1", "fcat-2", "fcat-1"],
                                                          ["OPEN", "OPEN", "DISCONTINUED"])):
        bed = admission["bed"]
        stopped = status == "DISCONTINUED"
        plans.append(dict(
            id=f"np-{i + 1}", patientId=admission["patientId"], patient=dict(admission["patient"]),
            visitId=admission["visitId"], categoryId=category,
            foodCategory={k: categories_by_id[category][k] for k in ("id", "name", "type")},
            startDate=f"{{{{today-{3 + i}}}}}", endDate=f"{{{{today+{4 + i}}}}}", frequency=["3", "5", "4"][i],
            feedingType=["Амаар", "Зөөлөн хоол", "Амаар"][i], assistanceNeed=i == 1,
            wardId=bed["ward"]["id"], ward=dict(bed["ward"]), roomId=bed["room"]["id"], room=dict(bed["room"]),
            bedId=bed["id"], bed={"id": bed["id"], "name": bed["code"]},
            instructions=["Давс багатай", "Зөөлөн, бутлсан хоол", "Сахаргүй"][i],
            restrictions=["Тослог хоолгүй", "Халуун ногоогүй", "Чихэргүй"][i], status=status,
            discontinueDate="{{today-1}}T10:20:00" if stopped else None, discontinuedBy="pr-3" if stopped else None,
            creatorUserId="pr-1", **({"modifierUserId": "pr-3"} if stopped else {}), **diet_stamp))
    files["nutrition_plans"] = plans
    first = admissions[0]
    files["dietary_logs"] = [dict(id=f"dlog-{i + 1}", patientId=first["patientId"], dateLogged=f"{{{{today-{d}}}}}T{t}",
                                  mealType=m, comments=c, satisfaction=sat, dateCreated=f"{{{{today-{d}}}}}T{t}",
                                  voided=False)
                             for i, (d, t, m, c, sat) in enumerate([
                                 (2, "08:40:00", "Дотрын тасаг", "Өглөөний цайгаа бүтэн уусан", "Сайн"),
                                 (2, "13:10:00", "Дотрын тасаг", "Шөлөө хагас идсэн", "Дунд"),
                                 (1, "12:50:00", "Дотрын тасаг", "Хоолоо бүгдийг идсэн", "Маш сайн")])]
    for name, data in files.items():
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as out:
            json.dump(data, out, ensure_ascii=False, indent=1)
            out.write("\n")


if __name__ == "__main__":
    main()
