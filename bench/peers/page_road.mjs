// The page road as a browser platform runs it, for the page-road benchmark: the reply text
// parsed with JSON.parse, each row made a record object, and the patient and practitioner of
// each row joined by id from the cached records.
//
//   node --expose-gc page_road.mjs REPLY_FILE CACHE_FILE
//
// REPLY_FILE holds the page's reply text; CACHE_FILE {"patients": [...], "practitioners": [...]}.
// Each line "run" on standard input runs the road once and answers "ms <milliseconds>"; the
// script ends when its input closes.
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const [replyFile, cacheFile] = process.argv.slice(2);
const text = readFileSync(replyFile, 'utf8');
const cache = JSON.parse(readFileSync(cacheFile, 'utf8'));

const dateOf = (value) => (typeof value === 'string' ? new Date(value) : null);

class Person {
  constructor(json) {
    this.id = json.id ?? null;
    this.firstName = json.firstName ?? null;
    this.lastName = json.lastName ?? null;
    this.phoneNumber = json.phoneNumber ?? null;
  }
}

class Patient extends Person {
  constructor(json) {
    super(json);
    this.regNo = json.regNo ?? null;
    this.gender = json.gender ?? null;
  }
}

class Practitioner extends Person {
  constructor(json) {
    super(json);
    this.code = json.code ?? null;
  }
}

class Encounter {
  constructor(json, patient, practitioner, creatorUser, modifierUser, nurse) {
    this.id = json.id;
    this.dateCreated = dateOf(json.dateCreated);
    this.creatorUserId = json.creatorUserId ?? null;
    this.dateChanged = dateOf(json.dateChanged);
    this.modifierUserId = json.modifierUserId ?? null;
    this.uuid = json.uuid ?? null;
    this.dateVoided = dateOf(json.dateVoided);
    this.invalidatorUserId = json.invalidatorUserId ?? null;
    this.voidReason = json.voidReason ?? null;
    this.voided = json.voided;
    this.visitDate = dateOf(json.visitDate);
    this.purpose = json.purpose ?? null;
    this.outcome = json.outcome ?? null;
    this.serviceTypeId = json.serviceTypeId ?? null;
    this.type = json.type ?? null;
    this.patientId = json.patientId ?? null;
    this.practitionerId = json.practitionerId ?? null;
    this.status = json.status ?? null;
    this.episodeId = json.episodeId ?? null;
    this.duration = json.duration ?? null;
    this.nurseId = json.nurseId ?? null;
    this.patient = patient;
    this.practitioner = practitioner;
    this.creatorUser = creatorUser;
    this.modifierUser = modifierUser;
    this.nurse = nurse;
  }
}

const patients = new Map(cache.patients.map((p) => [p.id, p]));
const practitioners = new Map(cache.practitioners.map((p) => [p.id, p]));

// The records of one page: each referenced record made once per page.
function road() {
  const reply = JSON.parse(text);
  const patientsOfPage = new Map();
  const practitionersOfPage = new Map();
  const joined = (id, cached, ofPage, Record) => {
    if (id == null) return null;
    let record = ofPage.get(id);
    if (record === undefined) {
      const json = cached.get(id);
      record = json ? new Record(json) : null;
      ofPage.set(id, record);
    }
    return record;
  };
  const rows = reply.data.map(
    (row) =>
      new Encounter(
        row,
        joined(row.patientId, patients, patientsOfPage, Patient),
        joined(row.practitionerId, practitioners, practitionersOfPage, Practitioner),
        joined(row.creatorUserId, practitioners, practitionersOfPage, Practitioner),
        joined(row.modifierUserId, practitioners, practitionersOfPage, Practitioner),
        joined(row.nurseId, practitioners, practitionersOfPage, Practitioner),
      ),
  );
  return { page: reply.page, count: reply.count, rows };
}

let kept = 0;
createInterface({ input: process.stdin }).on('line', (line) => {
  if (line.trim() !== 'run') return;
  // The previous run's garbage, collected before the clock starts (node --expose-gc), as the
  // benchmark frees its previous page after its own clock stops.
  globalThis.gc?.();
  const start = process.hrtime.bigint();
  const page = road();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  kept += page.rows.length;  // the result is used
  process.stdout.write(`ms ${ms} rows ${page.rows.length}\n`);
});
