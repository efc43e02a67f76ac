// A row of tab buttons: the frame's sections and the administration sub-tabs look and behave
// alike, so they share this.

export interface TabItem<K extends string> {
  key: K;
  label: string;
}

interface TabButtonsProps<K extends string> {
  tabs: readonly TabItem<K>[];
  current: K;
  onPick: (key: K) => void;
}

export function TabButtons<K extends string>({ tabs, current, onPick }: TabButtonsProps<K>) {
  return (
    <>
      {tabs.map(({ key, label }) => (
        <button
          key={key}
          type="button"
          role="tab"
          aria-selected={current === key}
          class={current === key ? 'current' : undefined}
          onClick={() => onPick(key)}
        >
          {label}
        </button>
      ))}
    </>
  );
}
